// Plain-loop references for the sparse kernels and the constraint projection:
// the same contracts and the same order of floating-point operations, written
// as the plainest loops, so an optimised result must match them bit for bit.
// Nothing here calls a kernel. Also the dense Cholesky factor that gives a
// valid R for a constraint matrix B.
#ifndef TINTORA_TESTKIT_REFERENCES_H
#define TINTORA_TESTKIT_REFERENCES_H

#include <cstdint>
#include <vector>

#include "frame/sparse_view.h"
#include "testkit/sparse.h"

namespace testkit {

// y = W*x, W symmetric of order n given by its lower half; y is overwritten.
// Column by column: the accumulator starts from what earlier columns
// scattered into y[i], takes the diagonal (when it is the column's first
// entry) first, then every other entry scatters x[i]*W(r,i) into y[r] and
// gathers x[r]*W(r,i), in storage order; each product is rounded before it
// is added.
void plain_lower_symmetric_multiply(std::int64_t n, const SparseView& W, const double* x, double* y);

// R'*z = b by forward substitution: for each column, the off-diagonal
// entries' products summed from 0 in storage order, then (b[i] - sum) / the
// diagonal (0 when the column has none).
void plain_solve_upper_transposed(std::int64_t k, const SparseView& R, const double* b, double* z);

// R*w = z by back substitution, the last stored entry of each column being
// its diagonal: from the last column down, divide, then subtract the column
// times the solved value from the rows above, in storage order.
void plain_solve_upper(std::int64_t k, const SparseView& R, const double* z, double* w);

// P*v with P = I - B*(R'R)^-1*B', B n-by-k (B.cols set): c = B'*v column by
// column (each sum from 0), the two solves above, then v minus B*t column by
// column. Reads v[0..n).
std::vector<double> plain_constraint_projection(const SparseView& B, const SparseView& R, const double* v);

// R upper triangular with R'R = B'B, by a dense Cholesky factorisation of
// B'B in long double; stores every non-zero of its upper triangle and the
// whole diagonal. B must have full column rank.
Csc cholesky_factor_of_gram(const Csc& b);

}  // namespace testkit

#endif  // TINTORA_TESTKIT_REFERENCES_H
