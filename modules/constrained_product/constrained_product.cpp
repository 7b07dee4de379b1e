// y = constrained_product(x, W, B, R): y = P*W*P*x with P = I - B*(B'B)^-1*B',
// the symmetric sparse W (lower half stored) restricted to the complement of
// the columns of the sparse constraint matrix B. (B'B)^-1 is applied through
// the upper-triangular R with R'R = B'B, so neither P nor B'B is formed.
#include <cstdint>
#include <initializer_list>

#include "frame/argument_checks.h"
#include "frame/errors.h"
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
// at one entry per column. Returns the first column that fails, or -1.
std::int64_t first_column_not_ending_on_diagonal(const mxArray* R, std::int64_t k) {
  const mwIndex* jc = mxGetJc_730(R);
  const mwIndex* ir = mxGetIr_730(R);
  for (std::int64_t j = 0; j < k; ++j) {
    if (jc[j + 1] == jc[j] || ir[jc[j + 1] - 1] != static_cast<mwIndex>(j)) return j;
  }
  return -1;
}

// Everything a wrong argument could make the computation read or write
// outside an array is rejected here, before anything is created. Order: the
// argument count, the result count, then argument by argument in position
// order, each kind before its shape, except that x's length is checked once
// W has given n: x kind, W kind, W square, x length, B kind, B rows, R kind,
// R shape, R's diagonals. Values are not examined (a zero diagonal gives
// inf/NaN), nor are extra arguments.
// Messages name the argument and what came; the host names the function.
void check_arguments(int nlhs, int nrhs, const mxArray* prhs[]) {
  if (nrhs < kArgumentCount)
    raise_error("Tintora:constrained_product:wrongNumInputs",
                "Expected 4 arguments (x, W, B, R); got %d.", nrhs);
  // A second result would be left undefined, and Octave stores such a
  // value into a cs-list or struct array without complaint.
  if (nlhs > kResultCount)
    raise_error("Tintora:constrained_product:wrongNumOutputs", "Expected at most 1 output argument (y); got %d.", nlhs);
  const mxArray* x = prhs[kX];
  const mxArray* W = prhs[kW];
  const mxArray* B = prhs[kB];
  const mxArray* R = prhs[kR];

  if (!is_dense_real_double(x))
    raise_error("Tintora:constrained_product:invalidX",
                "x (argument 1) must be a dense real double array; got %s.",
                describe_array(x).text);
  if (!is_sparse_real_double(W))
    raise_error("Tintora:constrained_product:invalidW",
                "W (argument 2) must be a sparse real double matrix; got %s.",
                describe_array(W).text);
  const MatrixSize w = matrix_size(W);
  const std::size_t n = w.rows;
  if (w.cols != n)
    raise_error("Tintora:constrained_product:nonSquareW",
                "W (argument 2) must be square; got size %zu-by-%zu.", n, w.cols);
  if (mxGetNumberOfElements(x) < n)
    raise_error("Tintora:constrained_product:shortX",
                "x (argument 1) must hold at least %zu elements (the order of W); "
                "got %zu.",
                n, mxGetNumberOfElements(x));

  if (!is_sparse_real_double(B))
    raise_error("Tintora:constrained_product:invalidB",
                "B (argument 3) must be a sparse real double matrix; got %s.",
                describe_array(B).text);
  const MatrixSize b = matrix_size(B);
  if (b.rows != n)
    raise_error("Tintora:constrained_product:sizeMismatchB",
                "B (argument 3) must have %zu rows (the order of W); got size %zu-by-%zu.",
                n, b.rows, b.cols);
  const std::size_t k = b.cols;

  if (!is_sparse_real_double(R))
    raise_error("Tintora:constrained_product:invalidR",
                "R (argument 4) must be a sparse real double matrix; got %s.",
                describe_array(R).text);
  const MatrixSize r = matrix_size(R);
  if (r.rows != k || r.cols != k)
    raise_error("Tintora:constrained_product:sizeMismatchR",
                "R (argument 4) must be %zu-by-%zu (k-by-k, k = columns of B); "
                "got size %zu-by-%zu.",
                k, k, r.rows, r.cols);
  const std::int64_t j = first_column_not_ending_on_diagonal(R, static_cast<std::int64_t>(k));
  if (j >= 0) {
    const mwIndex* jc = mxGetJc_730(R);
    // Host users count rows and columns from 1.
    if (jc[j + 1] == jc[j])
      raise_error("Tintora:constrained_product:missingDiagonal",
                  "R (argument 4) must end every column with its diagonal entry; "
                  "column %lld stores no entries.",
                  static_cast<long long>(j) + 1);
    raise_error("Tintora:constrained_product:missingDiagonal",
                "R (argument 4) must end every column with its diagonal entry; "
                "column %lld ends in row %llu.",
                static_cast<long long>(j) + 1,
                static_cast<unsigned long long>(mxGetIr_730(R)[jc[j + 1] - 1]) + 1);
  }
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
