// The symmetric product's kernel before the scattered-structure path: a
// benchmark baseline only (same contract and result bits as
// lower_symmetric_multiply).
#ifndef TINTORA_BENCH_PREVIOUS_KERNEL_H
#define TINTORA_BENCH_PREVIOUS_KERNEL_H

#include <cstdint>

#include "frame/sparse_view.h"

void previous_lower_symmetric_multiply(std::int64_t n, const SparseView& W, const double* x, double* y);
void previous_lower_symmetric_multiply_into_zeros(std::int64_t n, const SparseView& W, const double* x,
                                                  double* y);

#endif  // TINTORA_BENCH_PREVIOUS_KERNEL_H
