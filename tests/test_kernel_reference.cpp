// The optimised symmetric product against the plainest loop with the same
// order of operations, bit for bit. Any reordering of an addition, a fused
// multiply-add or a missed update shows up as a differing bit pattern.
#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "kernels/sparse_kernels.h"
#include "tests/support/test_support.h"

using tsupport::Csc;

namespace {

// Column by column: acc starts from what earlier columns scattered into y[i],
// the diagonal (when it is the first entry) first, then every other entry
// scatters into y[r] and gathers into acc, in storage order.
std::vector<double> reference_product(const Csc& w, const std::vector<double>& x) {
  std::vector<double> y(w.n, 0.0);
  for (std::size_t i = 0; i < w.n; ++i) {
    std::uint64_t p = w.jc[i];
    double acc = y[i];
    if (p < w.jc[i + 1] && w.ir[p] == i) {
      acc = acc + x[i] * w.re[p];
      ++p;
    }
    for (; p < w.jc[i + 1]; ++p) {
      y[w.ir[p]] = y[w.ir[p]] + x[i] * w.re[p];
      acc = acc + x[w.ir[p]] * w.re[p];
    }
    y[i] = acc;
  }
  return y;
}

void expect_same_bits(Csc w, const std::vector<double>& x, const std::string& what) {
  const std::vector<double> expected = reference_product(w, x);
  // Both entry points: one overwrites whatever y holds, the other starts
  // from the zeros a fresh host array holds.
  std::vector<double> y(w.n, std::numeric_limits<double>::quiet_NaN());
  lower_symmetric_multiply(static_cast<std::int64_t>(w.n), tsupport::view_of(w), x.data(), y.data());
  std::vector<double> onto_zeros(w.n, 0.0);
  lower_symmetric_multiply_into_zeros(static_cast<std::int64_t>(w.n), tsupport::view_of(w), x.data(),
                                      onto_zeros.data());
  for (std::size_t i = 0; i < w.n; ++i) {
    ASSERT_EQ(std::memcmp(&y[i], &expected[i], sizeof(double)), 0)
        << what << ": row " << i << " gives " << y[i] << ", the reference " << expected[i];
    ASSERT_EQ(std::memcmp(&onto_zeros[i], &expected[i], sizeof(double)), 0)
        << what << " (into zeros): row " << i << " gives " << onto_zeros[i] << ", the reference " << expected[i];
  }
}

// Lower half with column i holding (i % period) entries below the diagonal,
// so every column length from 0 up to period-1 occurs, odd and even.
Csc varying_columns(std::size_t n, std::size_t period, bool diagonal, std::mt19937_64& rng) {
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  std::vector<tsupport::Triplet> entries;
  for (std::size_t j = 0; j < n; ++j) {
    if (diagonal) entries.push_back({j, j, value(rng), 0.0});
    for (std::size_t k = 1; k <= j % period && j + k * 3 < n; ++k) entries.push_back({j + k * 3, j, value(rng), 0.0});
  }
  return tsupport::csc_from_triplets(n, n, std::move(entries), false);
}

// Lower half of a 3-D 7-point stencil (each column: diagonal, rows i+1,
// i+nx, i+nx*ny where inside the grid) or, when `full`, the whole
// tridiagonal band stored in both halves: there every column after the
// first starts above its diagonal, right after a column that reached it.
Csc stencil_or_full_band(std::size_t nx, std::size_t ny, std::size_t nz, bool full, std::mt19937_64& rng) {
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  std::vector<tsupport::Triplet> entries;
  const std::size_t n = nx * ny * nz;
  for (std::size_t j = 0; j < n; ++j) {
    entries.push_back({j, j, value(rng), 0.0});
    if (full) {
      if (j + 1 < n) {
        const double w = value(rng);
        entries.push_back({j + 1, j, w, 0.0});
        entries.push_back({j, j + 1, w, 0.0});
      }
      continue;
    }
    if ((j % nx) + 1 < nx) entries.push_back({j + 1, j, value(rng), 0.0});
    if ((j / nx) % ny + 1 < ny) entries.push_back({j + nx, j, value(rng), 0.0});
    if (j / (nx * ny) + 1 < nz) entries.push_back({j + nx * ny, j, value(rng), 0.0});
  }
  return tsupport::csc_from_triplets(n, n, std::move(entries), false);
}

}  // namespace

TEST(LowerSymmetricMultiplyOrder, RealMatricesBitForBit) {
  std::mt19937_64 rng(3);
  for (const char* file : {"sym/bcsstk16.mtx.gz", "sym/bcsstk02.mtx", "sym/494_bus.mtx", "sym/gr_30_30.mtx",
                           "sym/Trefethen_500.mtx", "sym/LF10.mtx"}) {
    Csc w = tsupport::read_matrix_market(tsupport::testdata_path(file)).matrix;
    expect_same_bits(w, tsupport::random_vector(w.n, rng), file);
  }
}

TEST(LowerSymmetricMultiplyOrder, GeneratedPatternsBitForBit) {
  std::mt19937_64 rng(17);
  for (std::size_t n : {1, 2, 3, 10, 97, 400}) {
    for (double density : {0.01, 0.2, 0.9}) {
      Csc w = tsupport::random_lower_symmetric(n, density, rng);
      expect_same_bits(w, tsupport::random_vector(n, rng), "random n=" + std::to_string(n));
    }
  }
  for (bool diagonal : {true, false}) {
    Csc w = varying_columns(300, 9, diagonal, rng);
    expect_same_bits(w, tsupport::random_vector(300, rng), diagonal ? "varying lengths" : "varying, no diagonal");
  }
  Csc stencil = stencil_or_full_band(6, 5, 4, false, rng);
  expect_same_bits(stencil, tsupport::random_vector(stencil.n, rng), "7-point stencil");
  Csc band = stencil_or_full_band(41, 1, 1, true, rng);
  expect_same_bits(band, tsupport::random_vector(band.n, rng), "band stored in both halves");
}

// Shapes outside the lower half follow the same order: a full symmetric
// matrix (entries above the diagonal, diagonal not first), and values that
// make every rounding and special case visible.
TEST(LowerSymmetricMultiplyOrder, FullStorageAndSpecialValuesBitForBit) {
  std::mt19937_64 rng(29);
  Csc lower = tsupport::random_lower_symmetric(120, 0.15, rng);
  Csc full = tsupport::csc_from_triplets(120, 120, {}, false);
  {
    std::vector<tsupport::Triplet> entries;
    for (std::size_t j = 0; j < lower.n; ++j) {
      for (std::uint64_t p = lower.jc[j]; p < lower.jc[j + 1]; ++p) {
        entries.push_back({lower.ir[p], j, lower.re[p], 0.0});
        if (lower.ir[p] != j) entries.push_back({j, lower.ir[p], lower.re[p], 0.0});
      }
    }
    full = tsupport::csc_from_triplets(120, 120, std::move(entries), false);
  }
  expect_same_bits(full, tsupport::random_vector(120, rng), "full storage");

  std::vector<double> x = tsupport::random_vector(120, rng);
  x[3] = std::numeric_limits<double>::infinity();
  x[7] = std::numeric_limits<double>::quiet_NaN();
  x[11] = -0.0;
  x[13] = 1e308;
  x[17] = 4.9e-324;
  expect_same_bits(lower, x, "special values");
}

// Back substitution against its plainest loop, bit for bit: the optimised
// loop reads ahead, which must change nothing but timing. Factors from the
// upper halves of real and random matrices, so columns of every length occur.
TEST(SolveUpperOrder, BitForBitWithThePlainLoop) {
  auto plain = [](const Csc& r, const std::vector<double>& z) {
    std::vector<double> w(z);
    for (std::size_t c = r.n; c-- > 0;) {
      const std::uint64_t last = r.jc[c + 1] - 1;
      const double x = w[c] / r.re[last];
      w[c] = x;
      for (std::uint64_t p = r.jc[c]; p < last; ++p) w[r.ir[p]] = w[r.ir[p]] - x * r.re[p];
    }
    return w;
  };
  std::mt19937_64 rng(41);
  std::vector<std::pair<std::string, Csc>> factors;
  for (const char* file : {"sym/bcsstk02.mtx", "sym/494_bus.mtx", "sym/LF10.mtx"}) {
    factors.emplace_back(file, tsupport::transpose(tsupport::read_matrix_market(tsupport::testdata_path(file)).matrix));
  }
  for (std::size_t k : {1, 2, 3, 50, 300}) {
    for (double density : {0.02, 0.3, 1.0}) {
      factors.emplace_back("random k=" + std::to_string(k), tsupport::transpose(tsupport::random_lower_symmetric(k, density, rng)));
    }
  }
  for (auto& [what, r] : factors) {
    const std::vector<double> z = tsupport::random_vector(r.n, rng);
    std::vector<double> w(r.n, std::numeric_limits<double>::quiet_NaN());
    solve_upper(static_cast<std::int64_t>(r.n), tsupport::view_of(r), z.data(), w.data());
    const std::vector<double> expected = plain(r, z);
    for (std::size_t i = 0; i < r.n; ++i) {
      ASSERT_EQ(std::memcmp(&w[i], &expected[i], sizeof(double)), 0) << what << ": row " << i;
    }
  }
}
