/*
 * Fills a SparseView in place from a host sparse array, asking for the column count and the
 * imaginary part only when `parts` has their bits.
 */
#include "frame/sparse_view.h"

#include <type_traits>

#include "frame/host_api.h"

static_assert(std::is_same_v<mwIndex, std::uint64_t>,
              "the host's 64-bit index arrays are viewed in place as uint64_t");

SparseView view_sparse(const mxArray* array, unsigned parts) {
  // Value-initialized, so an unrequested cols stays 0 and an unrequested imag stays null.
  SparseView view{};
  view.values = mxGetPr(array);
  view.row_indices = mxGetIr_730(array);
  view.col_pointers = mxGetJc_730(array);
  view.rows = static_cast<std::int64_t>(mxGetM(array));
  if (parts & kViewColumnCount) view.cols = static_cast<std::int64_t>(mxGetN(array));
  if (parts & kViewImaginary) view.imag = mxGetPi(array);
  return view;
}
