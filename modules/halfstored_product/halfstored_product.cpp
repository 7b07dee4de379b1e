// y = halfstored_product(x, W): y = W*x for a symmetric sparse W given by its
// lower half (the diagonal and the entries below it).
#include <cstdint>

#include "frame/argument_checks.h"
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
void check_arguments(int nlhs, int nrhs, const mxArray* prhs[]) {
  const char* const function = "halfstored_product";
  check_argument_count(function, nrhs, kArgumentCount, "x, W");
  check_result_count(function, nlhs, kResultCount, "y");
  const CheckedArgument x = {function, "x", kX + 1, prhs[kX]};
  const CheckedArgument W = {function, "W", kW + 1, prhs[kW]};
  check_kind(x, ArgumentKind::dense_real_double_array);
  check_kind(W, ArgumentKind::sparse_real_double_matrix);
  check_element_count(x, check_square(W), "the order of W");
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
