// The symmetric product as it was before the scattered-structure path was
// added, kept verbatim (renamed) as a benchmark-only contender: the row
// "ours before" in bench/RESULTS.md, so the speed-up over it is measured in
// the same run. Never linked into a module.
#include "bench/previous_kernel.h"

namespace {

// Entries [p, end) of a column whose x value is xi, gathered into acc.
// The next pair's row indices and values are loaded before this pair's
// stores to y: a load that follows a store whose address matches it in the
// low bits may be held back until that store is resolved, and the streams
// of indices and values would meet such stores at arbitrary places,
// depending only on where the arrays happen to lie (a large slowdown on a
// matrix held in cache; bench/RESULTS.md keeps the figures). Loaded first,
// they never wait. The last pair needs no look-ahead, so it leaves the loop.
inline double scatter_gather(const std::uint64_t* __restrict ir, const double* __restrict v,
                             const double* __restrict x, double* __restrict y, std::int64_t p,
                             std::int64_t end, double xi, double acc) {
  if (p + 1 < end) {
    std::uint64_t r0 = ir[p], r1 = ir[p + 1];
    double v0 = v[p], v1 = v[p + 1];
    for (p += 2; p + 1 < end; p += 2) {
      const std::uint64_t next_r0 = ir[p], next_r1 = ir[p + 1];
      const double next_v0 = v[p], next_v1 = v[p + 1];
      const double g0 = x[r0] * v0, g1 = x[r1] * v1;
      acc = acc + g0;
      acc = acc + g1;
      y[r0] = y[r0] + xi * v0;
      y[r1] = y[r1] + xi * v1;
      r0 = next_r0;
      r1 = next_r1;
      v0 = next_v0;
      v1 = next_v1;
    }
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

void previous_lower_symmetric_multiply(std::int64_t n, const SparseView& W, const double* x, double* y) {
  for (std::int64_t i = 0; i < n; ++i) y[i] = 0.0;
  previous_lower_symmetric_multiply_into_zeros(n, W, x, y);
}

void previous_lower_symmetric_multiply_into_zeros(std::int64_t n, const SparseView& W, const double* __restrict x,
                                         double* __restrict y) {
  const std::uint64_t* __restrict jc = W.col_pointers;
  const std::uint64_t* __restrict ir = W.row_indices;
  const double* __restrict v = W.values;
  if (n <= 0) return;
  double y_next = 0.0;   // y[i] as the columns before i left it
  double x_next = x[0];  // x[i]
  std::int64_t p = static_cast<std::int64_t>(jc[0]);
  for (std::int64_t i = 0; i < n; ++i) {
    const std::int64_t end = static_cast<std::int64_t>(jc[i + 1]);
    const double xi = x_next;
    double acc = y_next;
    if (p < end && ir[p] == static_cast<std::uint64_t>(i)) {
      acc = acc + xi * v[p];
      ++p;
    }
    if (p < end && ir[p] == static_cast<std::uint64_t>(i + 1)) {
      // Column i+1 starts from this sum; y[i+1] itself is written only
      // by column i+1, at its end.
      x_next = x[i + 1];
      y_next = y[i + 1] + xi * v[p];
      acc = acc + x_next * v[p];
      y[i] = scatter_gather(ir, v, x, y, p + 1, end, xi, acc);
    } else {
      y[i] = scatter_gather(ir, v, x, y, p, end, xi, acc);
      if (i + 1 < n) {
        x_next = x[i + 1];
        y_next = y[i + 1];
      }
    }
    p = end;
  }
}
