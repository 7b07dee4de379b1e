// Calls into the earlier commit's kernels, compiled inside namespace earlier
// from the sources bench/earlier_kernels.cmake fetched. "kernels/..." and
// "frame/..." resolve to that commit's files: the fetched tree comes first
// on this file's include path.
#include "system_headers.h"

namespace earlier {
#include "kernels/sparse_kernels.h"
}  // namespace earlier

#include "bench/earlier_kernels.h"

namespace earlier_kernels {

namespace {

earlier::SparseView view_of(const Columns& a) {
  earlier::SparseView view{};
  view.rows = a.n;
  view.cols = a.n;
  view.col_pointers = const_cast<std::uint64_t*>(a.jc);
  view.row_indices = const_cast<std::uint64_t*>(a.ir);
  view.values = const_cast<double*>(a.v);
  return view;
}

}  // namespace

void lower_symmetric_multiply(const Columns& W, const double* x, double* y) {
  earlier::lower_symmetric_multiply(W.n, view_of(W), x, y);
}

void solve_upper_transposed(const Columns& R, const double* b, double* z) {
  earlier::solve_upper_transposed(R.n, view_of(R), b, z);
}

void solve_upper(const Columns& R, const double* z, double* w) { earlier::solve_upper(R.n, view_of(R), z, w); }

}  // namespace earlier_kernels
