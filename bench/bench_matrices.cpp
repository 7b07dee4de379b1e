#include "bench/bench_matrices.h"

#include <algorithm>
#include <cstring>
#include <random>

namespace bench {

using testkit::end_column;
using testkit::push_entry;

namespace {

void add_imaginary_parts(Csc& a, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  a.im.resize(a.re.size());
  for (double& v : a.im) v = value(rng);
}

}  // namespace

Csc stencil_lower(std::size_t nx, std::size_t ny, std::size_t nz, int points) {
  const std::size_t n = nx * ny * nz;
  Csc a = testkit::start_csc(n, n);
  const std::size_t per = points == 7 ? 4 : 14;
  a.ir.reserve(n * per);
  a.re.reserve(n * per);
  for (std::size_t k = 0; k < nz; ++k) {
    for (std::size_t j = 0; j < ny; ++j) {
      for (std::size_t i = 0; i < nx; ++i) {
        const std::size_t col = (k * ny + j) * nx + i;
        push_entry(a, col, points == 7 ? 6.5 : 26.5);
        // Neighbours with a larger linear index, in increasing row order.
        for (int dk = 0; dk <= 1; ++dk) {
          for (int dj = -1; dj <= 1; ++dj) {
            for (int di = -1; di <= 1; ++di) {
              using Signed = std::int64_t;
              const Signed off = (static_cast<Signed>(dk) * static_cast<Signed>(ny) + dj) * static_cast<Signed>(nx) + di;
              if (off <= 0) continue;
              if (points == 7 && std::abs(di) + std::abs(dj) + dk != 1) continue;
              const Signed ii = static_cast<Signed>(i) + di, jj = static_cast<Signed>(j) + dj,
                           kk = static_cast<Signed>(k) + dk;
              if (ii < 0 || jj < 0 || ii >= static_cast<Signed>(nx) || jj >= static_cast<Signed>(ny) ||
                  kk >= static_cast<Signed>(nz))
                continue;
              push_entry(a, static_cast<std::uint64_t>(static_cast<std::int64_t>(col) + off), -1.0);
            }
          }
        }
        end_column(a);
      }
    }
  }
  return a;
}

Csc random_symmetric_lower(std::size_t n, double stored_per_column, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_int_distribution<std::uint64_t> index(0, n - 1);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  // Off-diagonal pairs (row > col), bucketed by column.
  const std::size_t pairs = static_cast<std::size_t>((stored_per_column - 1.0) * static_cast<double>(n));
  std::vector<std::uint64_t> row(pairs), col(pairs);
  std::vector<std::uint64_t> count(n + 1, 0);
  for (std::size_t p = 0; p < pairs; ++p) {
    std::uint64_t a = index(rng), c = index(rng);
    while (c == a) c = index(rng);
    row[p] = std::max(a, c);
    col[p] = std::min(a, c);
    ++count[col[p] + 1];
  }
  for (std::size_t j = 0; j < n; ++j) count[j + 1] += count[j];
  std::vector<std::uint64_t> bucket(pairs);
  std::vector<std::uint64_t> next(count.begin(), count.end() - 1);
  for (std::size_t p = 0; p < pairs; ++p) bucket[next[col[p]]++] = row[p];

  Csc a = testkit::start_csc(n, n);
  a.ir.reserve(pairs + n);
  a.re.reserve(pairs + n);
  for (std::size_t j = 0; j < n; ++j) {
    std::sort(bucket.begin() + static_cast<std::int64_t>(count[j]), bucket.begin() + static_cast<std::int64_t>(count[j + 1]));
    push_entry(a, j, 2.0 + value(rng));
    for (std::uint64_t p = count[j]; p < count[j + 1]; ++p) {
      if (p > count[j] && bucket[p] == bucket[p - 1]) continue;  // a repeated pair
      push_entry(a, bucket[p], value(rng));
    }
    end_column(a);
  }
  return a;
}

Csc random_rows(std::size_t m, std::size_t n, std::size_t per_column, bool complex, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_int_distribution<std::uint64_t> index(0, m - 1);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  Csc a = testkit::start_csc(m, n);
  a.ir.reserve(n * per_column);
  a.re.reserve(n * per_column);
  std::vector<std::uint64_t> rows;
  for (std::size_t j = 0; j < n; ++j) {
    rows.clear();
    while (rows.size() < per_column) {
      rows.push_back(index(rng));
      std::sort(rows.begin(), rows.end());
      rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    }
    for (std::uint64_t r : rows) push_entry(a, r, value(rng));
    end_column(a);
  }
  if (complex) add_imaginary_parts(a, seed + 1);
  return a;
}

Csc banded(std::size_t n, std::size_t per_column, bool complex) {
  Csc a = testkit::start_csc(n, n);
  a.ir.reserve(n * per_column);
  a.re.reserve(n * per_column);
  const std::int64_t half = static_cast<std::int64_t>(per_column / 2);
  for (std::size_t j = 0; j < n; ++j) {
    for (std::int64_t r = static_cast<std::int64_t>(j) - half; r < static_cast<std::int64_t>(j) - half + static_cast<std::int64_t>(per_column); ++r) {
      if (r >= 0 && r < static_cast<std::int64_t>(n)) push_entry(a, static_cast<std::uint64_t>(r), 1.0 + 1e-3 * static_cast<double>(r % 97));
    }
    end_column(a);
  }
  if (complex) add_imaginary_parts(a, 7);
  return a;
}

std::vector<double> random_vector(std::size_t n, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  return testkit::random_vector(n, rng);
}

Buffers::Buffers(std::size_t bytes)
    : bytes_(bytes), source_((bytes + 63) / 64 * 8, 0x0101010101010101ULL), target_(source_.size(), 1) {}

// Read as four interleaved streams (the kernels read several arrays at once
// too, and one stream alone does not reach the memory's speed on these
// machines), each with two OR chains the compiler turns into vector loads:
// the read is limited by memory, not by a dependency chain. Bytes past the
// last whole 64 bytes are not read.
std::uint64_t stream_read(const void* data, std::size_t bytes) {
  const auto* p = static_cast<const std::uint64_t*>(data);
  const std::size_t quarter = bytes / 64 * 2;  // words per stream, whole lines
  std::uint64_t acc[4][2] = {};
  for (std::size_t w = 0; w + 2 <= quarter; w += 2) {
    for (std::size_t s = 0; s < 4; ++s) {
      acc[s][0] |= p[s * quarter + w];
      acc[s][1] |= p[s * quarter + w + 1];
    }
  }
  std::uint64_t all = 0;
  for (const auto& a : acc) all |= a[0] | a[1];
  return all;
}

std::uint64_t Buffers::stream_read() const { return bench::stream_read(source_.data(), source_.size() * 8); }

void Buffers::copy() { std::memcpy(target_.data(), source_.data(), source_.size() * 8); }

}  // namespace bench
