#include "kernels/sparse_kernels.h"

// Column i of R is row i of R': a dot product of its entries above the
// diagonal with the z values already solved, then a division by the
// diagonal, the column's last stored entry (as in solve_upper).
void solve_upper_transposed(std::int64_t k, const SparseView& R, const double* b, double* z) {
  const std::uint64_t* jc = R.col_pointers;
  const std::uint64_t* ir = R.row_indices;
  const double* v = R.values;
  for (std::int64_t i = 0; i < k; ++i) {
    double sum = 0.0;
    const std::int64_t last = static_cast<std::int64_t>(jc[i + 1]) - 1;
    for (std::int64_t p = static_cast<std::int64_t>(jc[i]); p < last; ++p) sum = sum + z[ir[p]] * v[p];
    z[i] = (b[i] - sum) / v[last];
  }
}

// Back substitution column by column: divide by the diagonal (the column's
// last stored entry), then subtract the column times the solved value from
// the rows above. The next entry's row index and value are read before the
// store to w, so they never wait on it (see lower_symmetric_multiply).
void solve_upper(std::int64_t k, const SparseView& R, const double* z, double* __restrict w) {
  const std::uint64_t* __restrict jc = R.col_pointers;
  const std::uint64_t* __restrict ir = R.row_indices;
  const double* __restrict v = R.values;
  for (std::int64_t i = 0; i < k; ++i) w[i] = z[i];
  for (std::int64_t c = k - 1; c >= 0; --c) {
    const std::int64_t start = static_cast<std::int64_t>(jc[c]);
    const std::int64_t last = static_cast<std::int64_t>(jc[c + 1]) - 1;
    const double x = w[c] / v[last];
    w[c] = x;
    if (start >= last) continue;
    std::uint64_t r = ir[start];
    double value = v[start];
    for (std::int64_t p = start + 1; p < last; ++p) {
      const std::uint64_t next_r = ir[p];
      const double next_value = v[p];
      w[r] = w[r] - x * value;
      r = next_r;
      value = next_value;
    }
    w[r] = w[r] - x * value;
  }
}
