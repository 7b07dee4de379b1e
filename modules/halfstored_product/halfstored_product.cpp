// y = halfstored_product(x, W): y = W*x for a symmetric sparse W given by its
// lower half (the diagonal and the entries below it).
#include <cstdint>

#include "frame/argument_checks.h"
#include "frame/errors.h"
#include "frame/host_api.h"
#include "frame/host_array_views.h"
#include "kernels/sparse_kernels.h"

namespace {

enum Argument { kX, kW, kArgumentCount };
enum Result { kY, kResultCount };

// Everything a wrong argument could make the product read outside an array
// is rejected here, before anything is created. Order: the argument count,
// the result count, then argument by argument in position order, except
// that x's length is checked once W has given n: x kind, W kind, W square,
// x length. Extra arguments are not examined.
// Messages name the argument and what came; the host names the function.
void check_arguments(int nlhs, int nrhs, const mxArray* prhs[]) {
  if (nrhs < kArgumentCount)
    raise_error("Tintora:halfstored_product:wrongNumInputs",
                "Expected 2 arguments (x, W); got %d.", nrhs);
  // A second result would be left undefined, and Octave stores such a
  // value into a cs-list or struct array without complaint.
  if (nlhs > kResultCount)
    raise_error("Tintora:halfstored_product:wrongNumOutputs", "Expected at most 1 output argument (y); got %d.", nlhs);
  const mxArray* x = prhs[kX];
  const mxArray* W = prhs[kW];
  if (!is_dense_real_double(x))
    raise_error("Tintora:halfstored_product:invalidX",
                "x (argument 1) must be a dense real double array; got %s.",
                describe_array(x).text);
  if (!is_sparse_real_double(W))
    raise_error("Tintora:halfstored_product:invalidW",
                "W (argument 2) must be a sparse real double matrix; got %s.",
                describe_array(W).text);
  const MatrixSize w = matrix_size(W);
  const std::size_t n = w.rows;
  if (w.cols != n)
    raise_error("Tintora:halfstored_product:nonSquareW",
                "W (argument 2) must be square; got size %zu-by-%zu.", n, w.cols);
  if (mxGetNumberOfElements(x) < n)
    raise_error("Tintora:halfstored_product:shortX",
                "x (argument 1) must hold at least %zu elements (the order of W); "
                "got %zu.",
                n, mxGetNumberOfElements(x));
}

}  // namespace

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  check_arguments(nlhs, nrhs, prhs);

  const double* x = mxGetPr(prhs[kX]);
  const SparseView W = view_sparse(prhs[kW]);
  const std::int64_t n = W.rows;

  // The host creates y filled with zeros, which is where the product starts.
  plhs[kY] = mxCreateDoubleMatrix_730(static_cast<std::size_t>(n), 1, mxREAL);

  lower_symmetric_multiply_into_zeros(n, W, x, mxGetPr(plhs[kY]));
}
