// y = constrained_product(x, W, B, R): y = P*W*P*x with P = I - B*(B'B)^-1*B',
// the symmetric sparse W (lower half stored) restricted to the complement of
// the columns of the sparse constraint matrix B. (B'B)^-1 is applied through
// the upper-triangular R with R'R = B'B, so neither P nor B'B is formed.
#include <cstdint>
#include <initializer_list>

#include "frame/argument_checks.h"
#include "frame/host_api.h"
#include "frame/host_array_views.h"
#include "kernels/sparse_kernels.h"
#include "modules/constrained_product/constraint_projection.h"

namespace {

enum Argument { kX, kW, kB, kR, kArgumentCount };
enum Result { kY, kResultCount };

// Column j of R must end with its diagonal entry: the back solve divides by
// the last stored entry and the forward solve by the diagonal, so this is
// what makes both well defined. As the host keeps row indices increasing
// within a column, it also means R stores nothing below its diagonal. Looks
// at one entry per column. Host users count rows and columns from 1.
void check_diagonals(const CheckedArgument& R, std::int64_t k) {
  const mwIndex* jc = mxGetJc_730(R.array);
  const mwIndex* ir = mxGetIr_730(R.array);
  for (std::int64_t j = 0; j < k; ++j) {
    if (jc[j + 1] == jc[j]) {
      raise_argument_error(R, "missingDiagonal",
                           "must end every column with its diagonal entry; column %lld stores no entries.",
                           static_cast<long long>(j) + 1);
    }
    if (ir[jc[j + 1] - 1] != static_cast<mwIndex>(j)) {
      raise_argument_error(R, "missingDiagonal",
                           "must end every column with its diagonal entry; column %lld ends in row %llu.",
                           static_cast<long long>(j) + 1, static_cast<unsigned long long>(ir[jc[j + 1] - 1]) + 1);
    }
  }
}

// Everything a wrong argument could make the computation read or write
// outside an array is rejected here, before anything is created. Order: the
// argument count, the result count, then argument by argument in position
// order, each kind before its shape, except that x's length is checked once
// W has given n: x kind, W kind, W square, x length, B kind, B rows, R kind,
// R shape, R's diagonals. Values are not examined (a zero diagonal gives
// inf/NaN), nor are extra arguments.
void check_arguments(int nlhs, int nrhs, const mxArray* prhs[]) {
  const char* const function = "constrained_product";
  check_argument_count(function, nrhs, kArgumentCount, "x, W, B, R");
  check_result_count(function, nlhs, kResultCount, "y");
  const CheckedArgument x = {function, "x", kX + 1, prhs[kX]};
  const CheckedArgument W = {function, "W", kW + 1, prhs[kW]};
  const CheckedArgument B = {function, "B", kB + 1, prhs[kB]};
  const CheckedArgument R = {function, "R", kR + 1, prhs[kR]};

  check_kind(x, ArgumentKind::dense_real_double_array);
  check_kind(W, ArgumentKind::sparse_real_double_matrix);
  const std::size_t n = check_square(W);
  check_element_count(x, n, "the order of W");
  check_kind(B, ArgumentKind::sparse_real_double_matrix);
  const std::size_t k = check_rows(B, n, "the order of W").cols;
  check_kind(R, ArgumentKind::sparse_real_double_matrix);
  check_size(R, k, k, "k-by-k, k = columns of B");
  check_diagonals(R, static_cast<std::int64_t>(k));
}

// Scratch from the host allocator. Every scratch vector is written in full
// before it is read, so none needs zero-filling: for u that would be a
// whole extra pass over n doubles.
double* scratch_doubles(std::int64_t count) {
  return static_cast<double*>(mxMalloc(static_cast<std::size_t>(count) * sizeof(double)));
}

}  // namespace

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  check_arguments(nlhs, nrhs, prhs);

  const double* x = mxGetPr(prhs[kX]);
  const SparseView W = view_sparse(prhs[kW]);
  const SparseView B = view_sparse(prhs[kB]);
  const SparseView R = view_sparse(prhs[kR]);
  const std::int64_t n = W.rows;
  const std::int64_t k = B.cols;  // equals R's order once the checks have passed

  plhs[kY] = mxCreateDoubleMatrix_730(static_cast<std::size_t>(n), 1, mxREAL);
  double* y = mxGetPr(plhs[kY]);

  // The product goes straight into y and the second projection works on y
  // in place: the same operations on the same values as projecting a
  // separate copy, without a second n-vector to fill and copy.
  double* c1 = scratch_doubles(k);
  double* t1 = scratch_doubles(k);
  double* s1 = scratch_doubles(k);
  double* u = scratch_doubles(n);
  double* c2 = scratch_doubles(k);
  double* s2 = scratch_doubles(k);
  double* t2 = scratch_doubles(k);

  apply_constraint_projection(B, R, x, u, c1, s1, t1);  // u = P*x
  lower_symmetric_multiply_into_zeros(n, W, u, y);       // y = W*u (y is created zero-filled)
  apply_constraint_projection(B, R, y, y, c2, s2, t2);  // y = P*y

  for (double* block : {c1, t1, s1, u, c2, s2, t2}) mxFree(block);
}
