// The kernels of an earlier commit (TINTORA_BENCH_EARLIER at configure time),
// built from that commit's sources, over plain arrays: each call wraps them
// in that commit's own SparseView, so the record may have changed since.
#ifndef TINTORA_BENCH_EARLIER_KERNELS_H
#define TINTORA_BENCH_EARLIER_KERNELS_H

#include <cstdint>

namespace earlier_kernels {

// Column pointers, row indices and values of a square matrix of order n.
struct Columns {
  std::int64_t n;
  const std::uint64_t* jc;
  const std::uint64_t* ir;
  const double* v;
};

void lower_symmetric_multiply(const Columns& W, const double* x, double* y);
void solve_upper_transposed(const Columns& R, const double* b, double* z);
void solve_upper(const Columns& R, const double* z, double* w);

}  // namespace earlier_kernels

#endif  // TINTORA_BENCH_EARLIER_KERNELS_H
