// Dense references in long double: every sparse operand made dense, the
// arithmetic done the textbook way, so their own rounding is negligible
// against a double result and they share nothing with the sparse code.
#ifndef TINTORA_TESTKIT_DENSE_REFERENCE_H
#define TINTORA_TESTKIT_DENSE_REFERENCE_H

#include <vector>

#include "testkit/sparse.h"

namespace testkit {

// y = P*A*P*x(1:n) with P = I - B*(R'R)^-1*B', A the symmetric n-by-n matrix
// whose lower half w holds, B n-by-k, R k-by-k upper triangular. R'R is
// formed densely and solved by Gaussian elimination with partial pivoting,
// never by triangular substitution with R.
std::vector<double> dense_projected_product(const Csc& w, const Csc& b, const Csc& r, const std::vector<double>& x);

}  // namespace testkit

#endif  // TINTORA_TESTKIT_DENSE_REFERENCE_H
