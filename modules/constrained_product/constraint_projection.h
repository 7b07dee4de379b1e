// The projection onto the complement of B's columns, the step that
// constrained_product applies before and after its symmetric product.
#ifndef TINTORA_MODULES_CONSTRAINED_PRODUCT_CONSTRAINT_PROJECTION_H
#define TINTORA_MODULES_CONSTRAINED_PRODUCT_CONSTRAINT_PROJECTION_H

#include "frame/sparse_records.h"

// out = P*in with P = I - B*(R'R)^-1*B', for B n-by-k (n = B.rows, k =
// B.cols) and R upper triangular of order R.rows == k with R'R = B'B.
// in and out hold n doubles and are either the same array (projection in
// place) or do not overlap at all; c, s and t are scratch of
// k doubles each (c = B'*in, s solves R'*s = c, t solves R*t = s), and what
// they hold on entry does not matter.
void apply_constraint_projection(const SparseView& B, const SparseView& R, const double* in, double* out,
                                 double* c, double* s, double* t);

#endif  // TINTORA_MODULES_CONSTRAINED_PRODUCT_CONSTRAINT_PROJECTION_H
