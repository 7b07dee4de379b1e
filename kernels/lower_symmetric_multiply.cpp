#include "kernels/sparse_kernels.h"

// One pass over the stored entries: each entry (r, i) below the diagonal
// scatters x[i]*W(r,i) into y[r] and gathers x[r]*W(r,i) into column i's
// accumulator. The accumulator starts from what earlier columns scattered
// into y[i] and is stored once, at the end of the column.
void lower_symmetric_multiply(std::int64_t n, const SparseView& W, const double* x, double* y) {
  const std::uint64_t* jc = W.col_pointers;
  const std::uint64_t* ir = W.row_indices;
  const double* v = W.values;
  for (std::int64_t i = 0; i < n; ++i) y[i] = 0.0;
  for (std::int64_t i = 0; i < n; ++i) {
    std::int64_t p = static_cast<std::int64_t>(jc[i]);
    const std::int64_t end = static_cast<std::int64_t>(jc[i + 1]);
    const double xi = x[i];
    double acc = y[i];
    if (p < end && ir[p] == static_cast<std::uint64_t>(i)) {
      acc = acc + xi * v[p];
      ++p;
    }
    for (; p < end; ++p) {
      const std::int64_t r = static_cast<std::int64_t>(ir[p]);
      y[r] = y[r] + xi * v[p];
      acc = acc + x[r] * v[p];
    }
    y[i] = acc;
  }
}
