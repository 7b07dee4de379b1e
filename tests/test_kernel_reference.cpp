// The optimised kernels against the kit's references, bit for bit. Those are
// other formulations (row by row where a kernel goes by columns) that give
// every sum the documented order of additions, so any reordering of an
// addition, a fused multiply-add or a missed update shows up as a differing
// bit pattern.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "kernels/sparse_kernels.h"
#include "testkit/files.h"
#include "testkit/host_arrays.h"
#include "testkit/references.h"
#include "testkit/sparse.h"

using testkit::Csc;

namespace {

void expect_same_bits(const Csc& w, const std::vector<double>& x, const std::string& what) {
  std::vector<double> expected(w.n);
  testkit::plain_lower_symmetric_multiply(static_cast<std::int64_t>(w.n), testkit::view_of(w), x.data(),
                                          expected.data());
  // Both entry points: one overwrites whatever y holds, the other starts
  // from the zeros a fresh host array holds.
  std::vector<double> y(w.n, std::numeric_limits<double>::quiet_NaN());
  lower_symmetric_multiply(static_cast<std::int64_t>(w.n), testkit::view_of(w), x.data(), y.data());
  std::vector<double> onto_zeros(w.n, 0.0);
  lower_symmetric_multiply_into_zeros(static_cast<std::int64_t>(w.n), testkit::view_of(w), x.data(),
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
  std::vector<testkit::Triplet> entries;
  for (std::size_t j = 0; j < n; ++j) {
    if (diagonal) entries.push_back({j, j, value(rng), 0.0});
    for (std::size_t k = 1; k <= j % period && j + k * 3 < n; ++k) entries.push_back({j + k * 3, j, value(rng), 0.0});
  }
  return testkit::csc_from_triplets(n, n, std::move(entries), false);
}

// Lower half of a 3-D 7-point stencil (each column: diagonal, rows i+1,
// i+nx, i+nx*ny where inside the grid) or, when `full`, the whole
// tridiagonal band stored in both halves: there every column after the
// first starts above its diagonal, right after a column that reached it.
Csc stencil_or_full_band(std::size_t nx, std::size_t ny, std::size_t nz, bool full, std::mt19937_64& rng) {
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  std::vector<testkit::Triplet> entries;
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
  return testkit::csc_from_triplets(n, n, std::move(entries), false);
}

// Lower half of order n whose rows lie anywhere below their columns, as in a
// randomly numbered matrix: large enough, and scattered enough, to take the
// kernel's prefetching sweep. Column j holds j % 5 entries at distinct random
// rows (so some columns are empty), its diagonal first unless j % 5 == 0,
// and every seventh column also row j+1; the last columns reach the end of
// the storage, where the look-ahead has nothing left to prefetch.
Csc scattered_rows(std::size_t n, std::mt19937_64& rng) {
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  Csc a = testkit::start_csc(n, n);
  std::vector<std::uint64_t> rows;
  for (std::size_t j = 0; j < n; ++j) {
    rows.clear();
    if (j % 7 == 0 && j + 1 < n) rows.push_back(j + 1);
    for (std::size_t k = 0; k < j % 5 && j + 2 < n; ++k) {
      rows.push_back(std::uniform_int_distribution<std::uint64_t>(j + 2, n - 1)(rng));
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (j % 5 != 0) testkit::push_entry(a, j, value(rng));
    for (std::uint64_t r : rows) testkit::push_entry(a, r, value(rng));
    testkit::end_column(a);
  }
  return a;
}

// The lower half of a 7- or 27-point stencil on a side^3 grid: the
// diagonal, then the neighbours numbered after it, in increasing row order
// (for 7 points rows j+1, j+side and j+side^2 where the grid has them).
Csc stencil_lower(std::size_t side, int points, std::mt19937_64& rng) {
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  const auto s = static_cast<std::int64_t>(side);
  Csc a = testkit::start_csc(side * side * side, side * side * side);
  for (std::int64_t k = 0; k < s; ++k) {
    for (std::int64_t j = 0; j < s; ++j) {
      for (std::int64_t i = 0; i < s; ++i) {
        const std::int64_t col = (k * s + j) * s + i;
        testkit::push_entry(a, static_cast<std::uint64_t>(col), value(rng));
        // Offsets grow with dk, then dj, then di: rows come out sorted.
        for (std::int64_t dk = 0; dk <= 1; ++dk) {
          for (std::int64_t dj = -1; dj <= 1; ++dj) {
            for (std::int64_t di = -1; di <= 1; ++di) {
              const std::int64_t offset = (dk * s + dj) * s + di;
              const bool face = std::abs(di) + std::abs(dj) + dk == 1;
              if (offset <= 0 || (points == 7 && !face)) continue;
              if (i + di < 0 || i + di >= s || j + dj < 0 || j + dj >= s || k + dk >= s) continue;
              testkit::push_entry(a, static_cast<std::uint64_t>(col + offset), value(rng));
            }
          }
        }
        testkit::end_column(a);
      }
    }
  }
  return a;
}

}  // namespace

TEST(LowerSymmetricMultiplyOrder, RealMatricesBitForBit) {
  std::mt19937_64 rng(3);
  for (const char* file : {"sym/bcsstk16.mtx.gz", "sym/bcsstk02.mtx", "sym/494_bus.mtx", "sym/gr_30_30.mtx",
                           "sym/Trefethen_500.mtx", "sym/LF10.mtx"}) {
    Csc w = testkit::test_matrix(file);
    expect_same_bits(w, testkit::random_vector(w.n, rng), file);
  }
}

TEST(LowerSymmetricMultiplyOrder, GeneratedPatternsBitForBit) {
  std::mt19937_64 rng(17);
  for (std::size_t n : {1, 2, 3, 10, 97, 400}) {
    for (double density : {0.01, 0.2, 0.9}) {
      Csc w = testkit::random_lower_symmetric(n, density, rng);
      expect_same_bits(w, testkit::random_vector(n, rng), "random n=" + std::to_string(n));
    }
  }
  for (bool diagonal : {true, false}) {
    Csc w = varying_columns(300, 9, diagonal, rng);
    expect_same_bits(w, testkit::random_vector(300, rng), diagonal ? "varying lengths" : "varying, no diagonal");
  }
  Csc stencil = stencil_or_full_band(6, 5, 4, false, rng);
  expect_same_bits(stencil, testkit::random_vector(stencil.n, rng), "7-point stencil");
  Csc band = stencil_or_full_band(41, 1, 1, true, rng);
  expect_same_bits(band, testkit::random_vector(band.n, rng), "band stored in both halves");
}

// Rows spread over a matrix of order 2^21 (x and y far beyond the caches):
// the prefetching sweep must give the plain loop's bits, NaN and infinities
// included, up to the last stored entry.
TEST(LowerSymmetricMultiplyOrder, ScatteredRowsBitForBit) {
  std::mt19937_64 rng(53);
  const std::size_t n = std::size_t{1} << 21;
  Csc w = scattered_rows(n, rng);
  std::vector<double> x = testkit::random_vector(n, rng);
  x[n / 3] = std::numeric_limits<double>::infinity();
  x[n / 2] = std::numeric_limits<double>::quiet_NaN();
  x[n - 1] = -0.0;
  expect_same_bits(w, x, "scattered rows");
}

// Stencils of the sizes where the product's sweeps part ways.
TEST(LowerSymmetricMultiplyOrder, LargeStencilsBitForBit) {
  struct Case {
    const char* what;
    std::size_t side;
    int points;
  };
  const Case cases[] = {
      // 1.3 million entries, 4 or fewer per column: the indices and values
      // are fetched ahead.
      {"7-point stencil 70^3", 70, 7},
      // 0.85 million entries, up to 14 per column: held in the caches, no
      // look-ahead.
      {"27-point stencil 40^3", 40, 27},
  };
  std::mt19937_64 rng(59);
  for (const Case& c : cases) {
    Csc w = stencil_lower(c.side, c.points, rng);
    std::vector<double> x = testkit::random_vector(w.n, rng);
    x[w.n / 2] = std::numeric_limits<double>::quiet_NaN();
    x[w.n - 1] = -0.0;
    expect_same_bits(w, x, c.what);
  }
}

// Shapes outside the lower half follow the same order: a full symmetric
// matrix (entries above the diagonal, diagonal not first), and values that
// make every rounding and special case visible.
TEST(LowerSymmetricMultiplyOrder, FullStorageAndSpecialValuesBitForBit) {
  std::mt19937_64 rng(29);
  Csc lower = testkit::random_lower_symmetric(120, 0.15, rng);
  Csc full = testkit::csc_from_triplets(120, 120, {}, false);
  {
    std::vector<testkit::Triplet> entries;
    for (std::size_t j = 0; j < lower.n; ++j) {
      for (std::uint64_t p = lower.jc[j]; p < lower.jc[j + 1]; ++p) {
        entries.push_back({lower.ir[p], j, lower.re[p], 0.0});
        if (lower.ir[p] != j) entries.push_back({j, lower.ir[p], lower.re[p], 0.0});
      }
    }
    full = testkit::csc_from_triplets(120, 120, std::move(entries), false);
  }
  expect_same_bits(full, testkit::random_vector(120, rng), "full storage");

  std::vector<double> x = testkit::random_vector(120, rng);
  x[3] = std::numeric_limits<double>::infinity();
  x[7] = std::numeric_limits<double>::quiet_NaN();
  x[11] = -0.0;
  x[13] = 1e308;
  x[17] = 4.9e-324;
  expect_same_bits(lower, x, "special values");
}

// Both substitutions against the row-by-row references, bit for bit: the
// optimised back substitution reads ahead, which must change nothing but
// timing. Factors from the upper halves of real and random matrices, so
// columns of every length occur.
TEST(TriangularSolveOrder, BitForBitWithThePlainLoops) {
  std::mt19937_64 rng(41);
  std::vector<std::pair<std::string, Csc>> factors;
  for (const char* file : {"sym/bcsstk02.mtx", "sym/494_bus.mtx", "sym/LF10.mtx"}) {
    factors.emplace_back(file, testkit::transpose(testkit::test_matrix(file)));
  }
  for (std::size_t k : {1, 2, 3, 50, 300}) {
    for (double density : {0.02, 0.3, 1.0}) {
      factors.emplace_back("random k=" + std::to_string(k), testkit::transpose(testkit::random_lower_symmetric(k, density, rng)));
    }
  }
  for (const auto& [what, r] : factors) {
    const auto k = static_cast<std::int64_t>(r.n);
    const SparseView view = testkit::view_of(r);
    const std::vector<double> z = testkit::random_vector(r.n, rng);
    std::vector<double> w(r.n, std::numeric_limits<double>::quiet_NaN()), expected(r.n);
    solve_upper(k, view, z.data(), w.data());
    testkit::plain_solve_upper(k, view, z.data(), expected.data());
    std::vector<double> s(r.n, std::numeric_limits<double>::quiet_NaN()), expected_s(r.n);
    solve_upper_transposed(k, view, z.data(), s.data());
    testkit::plain_solve_upper_transposed(k, view, z.data(), expected_s.data());
    for (std::size_t i = 0; i < r.n; ++i) {
      ASSERT_EQ(std::memcmp(&w[i], &expected[i], sizeof(double)), 0) << what << ": row " << i;
      ASSERT_EQ(std::memcmp(&s[i], &expected_s[i], sizeof(double)), 0) << what << " (transposed): row " << i;
    }
  }
}
