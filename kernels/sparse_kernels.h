// Sparse symmetric kernels over plain arrays and SparseView: no host, no
// allocation. Each fixes its order of floating-point operations, so results
// are reproducible bit for bit (build with -ffp-contract=off).
#ifndef TINTORA_KERNELS_SPARSE_KERNELS_H
#define TINTORA_KERNELS_SPARSE_KERNELS_H

#include <cstdint>

#include "frame/sparse_records.h"

// y = W*x for symmetric W of order n given by its lower half (diagonal and
// below). Reads x[0..n), overwrites y[0..n); y must not overlap x. Every
// stored entry off the diagonal acts twice, so W must not hold its upper half.
void lower_symmetric_multiply(std::int64_t n, const SparseView& W, const double* x, double* y);

// The same product into a y that already holds n zeros, as a freshly created
// host array does: skips a pass over y, a visible share of the product's time
// on a stencil matrix. The result is bit for bit the same.
void lower_symmetric_multiply_into_zeros(std::int64_t n, const SparseView& W, const double* x, double* y);

// Solves R'*z = b by forward substitution, R upper triangular of order k
// whose last stored entry in every column is its diagonal. Reads b[0..k),
// writes z[0..k) (z != b).
void solve_upper_transposed(std::int64_t k, const SparseView& R, const double* b, double* z);

// Solves R*w = z by back substitution, R upper triangular of order k whose
// last stored entry in every column is its diagonal. Reads z[0..k), writes
// w[0..k) (w != z).
void solve_upper(std::int64_t k, const SparseView& R, const double* z, double* w);

#endif  // TINTORA_KERNELS_SPARSE_KERNELS_H
