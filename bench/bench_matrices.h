// Matrices, images and bounds for the benchmarks: generated sparse patterns
// (3-D stencils, random symmetric, random rows, banded), the real test
// matrices, and the streaming read and copy that give the memory bounds.
#ifndef TINTORA_BENCH_BENCH_MATRICES_H
#define TINTORA_BENCH_BENCH_MATRICES_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "testkit/sparse.h"

namespace bench {

using testkit::Csc;

// Lower half of the 7- or 27-point stencil on an nx*ny*nz grid (diagonal
// first in each column), diagonally dominant.
Csc stencil_lower(std::size_t nx, std::size_t ny, std::size_t nz, int points);

// Lower half of a random symmetric n-by-n matrix with a stored diagonal and
// on average `stored_per_column` stored entries per column (diagonal included).
Csc random_symmetric_lower(std::size_t n, double stored_per_column, std::uint64_t seed);

// m-by-n, `per_column` entries per column at distinct random rows.
Csc random_rows(std::size_t m, std::size_t n, std::size_t per_column, bool complex, std::uint64_t seed);

// n-by-n with `per_column` consecutive rows per column around the diagonal.
Csc banded(std::size_t n, std::size_t per_column, bool complex);

// n values in [-1, 1), the same for the same seed.
std::vector<double> random_vector(std::size_t n, std::uint64_t seed);

// A streaming read of `bytes` at `data` (whole 64-byte lines).
std::uint64_t stream_read(const void* data, std::size_t bytes);

// The memory bounds. A streaming read of `bytes` (every byte reaches the
// core) and a copy of `bytes` into a second, already written buffer (both
// rounded up to whole 64-byte lines).
class Buffers {
 public:
  explicit Buffers(std::size_t bytes);
  std::uint64_t stream_read() const;
  void copy();
  std::size_t bytes() const { return bytes_; }

 private:
  std::size_t bytes_;
  std::vector<std::uint64_t> source_, target_;
};

}  // namespace bench

#endif  // TINTORA_BENCH_BENCH_MATRICES_H
