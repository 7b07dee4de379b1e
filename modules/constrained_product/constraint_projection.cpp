#include "modules/constrained_product/constraint_projection.h"

#include <cstdint>
#include <cstring>

#include "kernels/sparse_kernels.h"

// Two passes over B: a dot product per column for B'*in, then an axpy per
// column to subtract B*t. B'*in is complete before out is written, so out
// may be in itself.
void apply_constraint_projection(const SparseView& B, const SparseView& R, const double* in, double* out,
                                 double* c, double* s, double* t) {
  const std::int64_t n = B.rows;
  const std::int64_t k = B.cols;
  const std::uint64_t* jc = B.col_pointers;
  const std::uint64_t* ir = B.row_indices;
  const double* v = B.values;

  for (std::int64_t j = 0; j < k; ++j) {
    double sum = 0.0;
    const std::int64_t end = static_cast<std::int64_t>(jc[j + 1]);
    for (std::int64_t p = static_cast<std::int64_t>(jc[j]); p < end; ++p) sum = sum + in[ir[p]] * v[p];
    c[j] = sum;
  }

  solve_upper_transposed(R.rows, R, c, s);
  solve_upper(R.rows, R, s, t);

  // The library's copy streams a long vector out without first reading the
  // lines it overwrites.
  if (out != in && n > 0) std::memcpy(out, in, static_cast<std::size_t>(n) * sizeof(double));
  for (std::int64_t j = 0; j < k; ++j) {
    const double tj = t[j];
    const std::int64_t end = static_cast<std::int64_t>(jc[j + 1]);
    for (std::int64_t p = static_cast<std::int64_t>(jc[j]); p < end; ++p) out[ir[p]] = out[ir[p]] - tj * v[p];
  }
}
