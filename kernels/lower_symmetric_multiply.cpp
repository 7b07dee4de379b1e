#include "kernels/sparse_kernels.h"

// One pass over the stored entries: each entry (r, i) below the diagonal
// scatters x[i]*W(r,i) into y[r] and gathers x[r]*W(r,i) into column i's
// accumulator. The accumulator starts from what earlier columns scattered
// into y[i] and is stored once, at the end of the column.
//
// The order of the floating-point operations is fixed: every product is
// rounded before it is added, each accumulator adds its terms in storage
// order, and each y[r] receives its updates in column order. Within that
// order three things make it fast:
// - __restrict: y is written between reads of x, the values and the row
//   indices; without the promise that they never overlap, the compiler
//   reloads them after every store to y.
// - The next column's start in a register. When column i's first entry
//   below the diagonal is row i+1 (every banded or stencil matrix), its
//   update of y[i+1] is the last one before column i+1 starts, as rows
//   increase within a column: the updated value is handed on directly
//   instead of being stored and loaded back at once (a load that waits for
//   its store would head every accumulator chain).
// - Entries two at a time: the loads, the two products for the accumulator
//   and the two updates of y side by side, the additions still in order.
namespace {

// Entries [p, end) of a column whose x value is xi, gathered into acc.
inline double scatter_gather(const std::uint64_t* __restrict ir, const double* __restrict v,
                             const double* __restrict x, double* __restrict y, std::int64_t p,
                             std::int64_t end, double xi, double acc) {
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
  return acc;
}

}  // namespace

void lower_symmetric_multiply(std::int64_t n, const SparseView& W, const double* __restrict x,
                              double* __restrict y) {
  const std::uint64_t* __restrict jc = W.col_pointers;
  const std::uint64_t* __restrict ir = W.row_indices;
  const double* __restrict v = W.values;
  for (std::int64_t i = 0; i < n; ++i) y[i] = 0.0;
  double handed_on = 0.0;  // y[i] as column i-1 left it, when has_handed_on
  bool has_handed_on = false;
  for (std::int64_t i = 0; i < n; ++i) {
    std::int64_t p = static_cast<std::int64_t>(jc[i]);
    const std::int64_t end = static_cast<std::int64_t>(jc[i + 1]);
    const double xi = x[i];
    double acc = has_handed_on ? handed_on : y[i];
    has_handed_on = false;
    if (p < end && ir[p] == static_cast<std::uint64_t>(i)) {
      acc = acc + xi * v[p];
      ++p;
    }
    if (p < end && ir[p] == static_cast<std::uint64_t>(i + 1)) {
      handed_on = y[i + 1] + xi * v[p];
      y[i + 1] = handed_on;
      acc = acc + x[i + 1] * v[p];
      has_handed_on = true;
      ++p;
    }
    y[i] = scatter_gather(ir, v, x, y, p, end, xi, acc);
  }
}
