#include "frame/host_array_views.h"

#include <type_traits>

#include "frame/complex_storage.h"

static_assert(std::is_same_v<mwIndex, std::uint64_t>,
              "the host's 64-bit index arrays are viewed in place as uint64_t");

namespace {

// The imaginary part is asked for only when there is one: for a real array
// the answer is null anyway, and the request alone may cost a copy where the
// host made the array itself (Octave, see octave/octave_adapter.cpp). Where
// the host interleaves complex parts, both come from the one data pointer.
template <typename Record>
Record fields_of(const mxArray* array) {
  Record record{};
  const MatrixSize size = matrix_size(array);
  record.rows = static_cast<std::int64_t>(size.rows);
  record.cols = static_cast<std::int64_t>(size.cols);
  const bool complex = mxIsComplex(array);
  if (complex && complex_parts_interleaved()) {
    record.values = static_cast<double*>(mxGetData(array));
    record.imag = record.values + 1;
    record.interleaved = true;
  } else {
    record.values = mxGetPr(array);
    record.imag = complex ? mxGetPi(array) : nullptr;
  }
  record.row_indices = mxGetIr_730(array);
  record.col_pointers = mxGetJc_730(array);
  return record;
}

}  // namespace

SparseView view_sparse(const mxArray* array) { return fields_of<SparseView>(array); }

// The host's accessors hand out writable pointers for any array; only a
// result the module created is written through them.
SparseResult view_sparse_result(mxArray* array) { return fields_of<SparseResult>(array); }

MatrixSize matrix_size(const mxArray* array) {
  const mwSize count = mxGetNumberOfDimensions_730(array);
  const mwSize* dims = mxGetDimensions_730(array);
  MatrixSize size{dims[0], 1};
  for (mwSize i = 1; i < count; ++i) size.cols *= dims[i];
  return size;
}

RealParts real_parts(const mxArray* array) {
  const bool interleaved = mxIsComplex(array) && complex_parts_interleaved();
  return {interleaved ? static_cast<const double*>(mxGetData(array)) : mxGetPr(array),
          interleaved ? std::size_t{2} : std::size_t{1}};
}
