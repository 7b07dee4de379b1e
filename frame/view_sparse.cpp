#include "frame/view_sparse.h"

#include <type_traits>

static_assert(std::is_same_v<mwIndex, std::uint64_t>,
              "the host's 64-bit index arrays are viewed in place as uint64_t");

// The imaginary part is asked for only when there is one: for a real array
// the answer is null anyway, and the request alone may cost a copy where the
// host made the array itself (Octave, see octave/octave_adapter.cpp).
SparseView view_sparse(const mxArray* array) {
  SparseView view{};
  view.rows = static_cast<std::int64_t>(mxGetM(array));
  view.cols = static_cast<std::int64_t>(mxGetN(array));
  view.values = mxGetPr(array);
  view.imag = mxIsComplex(array) ? mxGetPi(array) : nullptr;
  view.row_indices = mxGetIr_730(array);
  view.col_pointers = mxGetJc_730(array);
  return view;
}
