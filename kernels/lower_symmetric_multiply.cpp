#include "kernels/sparse_kernels.h"

// One pass over the stored entries: each entry (r, i) below the diagonal
// scatters x[i]*W(r,i) into y[r] and gathers x[r]*W(r,i) into column i's
// accumulator. The accumulator starts from what earlier columns scattered
// into y[i] and is stored once, at the end of the column.
//
// What makes it fast without changing a bit of the result:
// - __restrict: y is written between reads of x, the values and the row
//   indices; without the promise that they never overlap, the compiler reloads
//   them after every store to y.
// - Entries go two at a time. The gather sum stays one chain in storage
//   order (acc + g0, then + g1); only independent work (the loads, the four
//   products, the two scattered updates) is put side by side, and the loop
//   branch runs half as often. Short columns (three off-diagonal entries in a
//   7-point stencil) run one pair and one single entry.
// The order of the floating-point operations is exactly the one above: every
// product is rounded before it is added, each y[r] receives its updates in
// column order, and each accumulator adds its terms in storage order.
void lower_symmetric_multiply(std::int64_t n, const SparseView& W, const double* __restrict x,
                              double* __restrict y) {
  const std::uint64_t* __restrict jc = W.col_pointers;
  const std::uint64_t* __restrict ir = W.row_indices;
  const double* __restrict v = W.values;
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
    for (; p + 1 < end; p += 2) {
      const std::uint64_t r0 = ir[p], r1 = ir[p + 1];
      const double v0 = v[p], v1 = v[p + 1];
      const double g0 = x[r0] * v0, g1 = x[r1] * v1;
      acc = acc + g0;
      acc = acc + g1;
      y[r0] = y[r0] + xi * v0;
      y[r1] = y[r1] + xi * v1;
    }
    if (p < end) {
      const std::uint64_t r = ir[p];
      acc = acc + x[r] * v[p];
      y[r] = y[r] + xi * v[p];
    }
    y[i] = acc;
  }
}
