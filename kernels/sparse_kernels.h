// Sparse symmetric kernels over plain arrays and SparseView: no host, no
// allocation. Each fixes its order of operations, every product rounded
// before it is added, so results are the same bit for bit wherever they are
// built with -ffp-contract=off. Tuning notes and figures: bench/NOTES.md.
#ifndef TINTORA_KERNELS_SPARSE_KERNELS_H
#define TINTORA_KERNELS_SPARSE_KERNELS_H

#include <cstdint>

#include "frame/sparse_records.h"

// y = W*x, W symmetric of order n given by its lower half (an entry above the diagonal acts twice).
// Reads x[0..n), overwrites y[0..n), y != x. y[r] sums from 0: x[j]*W(r,j) for the columns j < r
// in increasing order, then x[i]*W(i,r) for column r's entries in storage order, diagonal included.
void lower_symmetric_multiply(std::int64_t n, const SparseView& W, const double* x, double* y);

// The same product into a y that holds n zeros on entry (a fresh host array), without the pass
// that clears it; the same bits.
void lower_symmetric_multiply_into_zeros(std::int64_t n, const SparseView& W, const double* x, double* y);

// z = R'\b, R upper triangular of order k, each column's last stored entry its diagonal. Reads
// b[0..k), writes z[0..k), z != b. Forward: z[i] = (b[i] - sum) / R(i,i), the sum from 0 of
// R(r,i)*z[r] over column i above the diagonal, in storage order.
void solve_upper_transposed(std::int64_t k, const SparseView& R, const double* b, double* z);

// w = R\z, R as for solve_upper_transposed. Reads z[0..k), writes w[0..k), w != z. w starts as z;
// for c = k-1 down to 0, w[c] /= R(c,c), then w[r] -= w[c]*R(r,c) down column c above the diagonal.
void solve_upper(std::int64_t k, const SparseView& R, const double* z, double* w);

#endif  // TINTORA_KERNELS_SPARSE_KERNELS_H
