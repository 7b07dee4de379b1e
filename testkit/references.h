// References for the sparse kernels and the constraint projection, each
// written as another formulation than the code it judges: a row-by-row sum
// where the kernel scatters by columns, a dense row of the triangle where
// the kernel walks a stored column. Each visits the stored entries in the
// order that gives every sum the same sequence of additions as the
// documented order, so an optimised result must match them bit for bit.
// Nothing here calls a kernel. Also the dense Cholesky factor that gives a
// valid R for a constraint matrix B.
#ifndef TINTORA_TESTKIT_REFERENCES_H
#define TINTORA_TESTKIT_REFERENCES_H

#include <cstdint>
#include <vector>

#include "frame/sparse_records.h"
#include "testkit/sparse.h"

namespace testkit {

// y = W*x, W of order n given by its stored entries, each entry off the
// diagonal acting twice (for itself and for its mirror image); y is
// overwritten. Row by row: y[r] sums, from 0, x[j]*W(r,j) over row r's
// stored entries left of the diagonal, then x[i]*W(i,r) over column r's
// entries in storage order (the diagonal among them, once), then row r's
// stored entries right of the diagonal; each product is rounded before it
// is added.
void plain_lower_symmetric_multiply(std::int64_t n, const SparseView& W, const double* x, double* y);

// R'*z = b by forward substitution, R upper triangular of order k with
// rows increasing in each column: row i of R' taken as a dense row, its
// products with the solved z[j] summed from 0 for j < i where stored, then
// (b[i] - sum) / R(i,i).
void plain_solve_upper_transposed(std::int64_t k, const SparseView& R, const double* b, double* z);

// R*w = z by back substitution, row by row from the last: z[i] minus
// R(i,j)*w[j] for the stored j > i from the right, divided by R(i,i).
void plain_solve_upper(std::int64_t k, const SparseView& R, const double* z, double* w);

// P*v with P = I - B*(R'R)^-1*B', B n-by-k (B.cols set): c = B'*v gathered
// row by row of B (each c[j] summed from 0 down its column), the two solves
// above, then row by row v[r] minus t[j]*B(r,j) for j increasing. Reads
// v[0..n).
std::vector<double> plain_constraint_projection(const SparseView& B, const SparseView& R, const double* v);

// R upper triangular with R'R = B'B, by a dense Cholesky factorisation of
// B'B in long double; stores every non-zero of its upper triangle and the
// whole diagonal. B must have full column rank.
Csc cholesky_factor_of_gram(const Csc& b);

}  // namespace testkit

#endif  // TINTORA_TESTKIT_REFERENCES_H
