// T = rowcol_rescale(S, d1, d2): diag(d1)*S*diag(d2) for a sparse double S
// (real or complex) and dense double factors, either of which may be 0-by-0
// to leave that side unscaled. T keeps S's sparsity structure exactly,
// explicit zeros included; only the real parts of the factors are used.
#include <algorithm>
#include <cstdint>

#include "frame/complex_storage.h"
#include "frame/errors.h"
#include "frame/host_api.h"
#include "frame/host_array_views.h"
#include "modules/rowcol_rescale/rescale_entries.h"

namespace {

enum Argument { kMatrix = 0, kRowFactors = 1, kColumnFactors = 2, kArgumentCount = 3 };
enum Result { kScaled = 0, kResultCount = 1 };

// A factor's length is the larger of its row and column counts: 0 only for
// an array with neither, while an m-by-0 array has length m (and no values).
std::uint64_t factor_length(const mxArray* factor) {
  const MatrixSize size = matrix_size(factor);
  return std::max<std::uint64_t>(size.rows, size.cols);
}

bool holds_its_length(const mxArray* factor) {
  return mxGetNumberOfElements(factor) >= factor_length(factor);
}

bool length_mismatch(const mxArray* factor, std::uint64_t expected) {
  const std::uint64_t length = factor_length(factor);
  return length > 0 && length != expected;
}

// All checks, in their documented order; the first failure ends the call.
// The class and value-count checks come last: they keep a sparse logical S,
// a factor of another class or an m-by-0 factor from being read as doubles
// it does not hold.
void check_arguments(int nlhs, int nrhs, const mxArray* prhs[]) {
  if (nrhs != kArgumentCount) raise_plain_error("Three input arguments required");
  if (nlhs > kResultCount) raise_plain_error("Too many output arguments.");

  const mxArray* matrix = prhs[kMatrix];
  const mxArray* d1 = prhs[kRowFactors];
  const mxArray* d2 = prhs[kColumnFactors];
  if (!mxIsSparse(matrix)) raise_plain_error("Input argument #1 must be of type sparse");
  if (mxIsSparse(d1) || mxIsSparse(d2)) {
    raise_plain_error("Input argument #2 & #3 must be of type full");
  }
  const MatrixSize size = matrix_size(matrix);
  if (length_mismatch(d1, size.rows)) {
    raise_plain_error("Row multiplication dimension mismatch.");
  }
  if (length_mismatch(d2, size.cols)) {
    raise_plain_error("Column multiplication dimension mismatch.");
  }

  // Class errors are ours, not the long-standing plain-text ones above, so
  // they carry an identifier; their texts keep the same style.
  if (!mxIsDouble(matrix)) {
    raise_error("Tintora:rowcol_rescale:notDouble", "Input argument #1 must be of type double");
  }
  if (!mxIsDouble(d1) || !mxIsDouble(d2)) {
    raise_error("Tintora:rowcol_rescale:factorNotDouble", "Input argument #2 & #3 must be of type double");
  }
  if (!holds_its_length(d1)) raise_plain_error("Row multiplication dimension mismatch.");
  if (!holds_its_length(d2)) raise_plain_error("Column multiplication dimension mismatch.");
}

// The real parts of a factor, or null for a 0-by-0 one (that side is not
// scaled). Where the host interleaves a complex factor's parts, its real
// parts are gathered into scratch (*scratch, freed by the caller), so the
// scaling reads every factor the same way.
// length: how many factors the scaling reads (m for the rows, n for the columns).
const double* factor_values(const mxArray* factor, std::int64_t length, double** scratch) {
  if (factor_length(factor) == 0) return nullptr;
  const RealParts parts = real_parts(factor);
  if (parts.stride == 1) return parts.values;
  *scratch = static_cast<double*>(mxMalloc(static_cast<std::size_t>(length) * sizeof(double)));
  for (std::int64_t k = 0; k < length; ++k) (*scratch)[k] = parts.values[k * parts.stride];
  return *scratch;
}

}  // namespace

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  check_arguments(nlhs, nrhs, prhs);

  const mxArray* matrix = prhs[kMatrix];
  const SparseView source = view_sparse(matrix);

  mxArray* scaled = mxCreateSparse_730(static_cast<mwSize>(source.rows), static_cast<mwSize>(source.cols),
                                       mxGetNzmax_730(matrix),
                                       source.imag ? mxCOMPLEX : mxREAL);
  if (scaled == nullptr) raise_plain_error("Not enough space for the output matrix.");
  plhs[kScaled] = scaled;

  double* row_scratch = nullptr;
  double* column_scratch = nullptr;
  const double* row_factors = factor_values(prhs[kRowFactors], source.rows, &row_scratch);
  const double* column_factors = factor_values(prhs[kColumnFactors], source.cols, &column_scratch);

  rescale_entries(source, row_factors, column_factors, view_sparse_result(scaled));
  if (row_scratch != nullptr) mxFree(row_scratch);
  if (column_scratch != nullptr) mxFree(column_scratch);
  plhs[kScaled] = finished_result(scaled);
}
