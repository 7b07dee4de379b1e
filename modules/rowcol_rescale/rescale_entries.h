// Scaling of a sparse matrix's stored entries by row and column factors,
// into a second matrix of the same shape and room. Host-free: plain views.
#ifndef TINTORA_MODULES_ROWCOL_RESCALE_RESCALE_ENTRIES_H
#define TINTORA_MODULES_ROWCOL_RESCALE_RESCALE_ENTRIES_H

#include "frame/sparse_records.h"

// target = diag(row_factors) * source * diag(column_factors), entry for entry:
// target's structure is source's (column pointers and the row indices of the
// stored entries copied), and stored entry p becomes
// (source[p] * row_factors[r]) * column_factors[j], in that order, for its
// real and (when source is complex) imaginary part. A null factor pointer
// skips that side. Explicit zeros stay stored; positions past source's stored
// count are not written. target must have source's cols and room for its
// stored entries, and imaginary storage exactly when source has it, laid out
// the same way (apart or interleaved).
void rescale_entries(const SparseView& source, const double* row_factors,
                     const double* column_factors, const SparseResult& target);

#endif  // TINTORA_MODULES_ROWCOL_RESCALE_RESCALE_ENTRIES_H
