// The rescale for matrices far larger than the cache: the same results as the
// plain loops, written with non-temporal stores so that no output line is read
// from memory before it is overwritten. Declared here so that tests can run it
// on small inputs, where the caller would choose the plain loops.
#ifndef TINTORA_MODULES_ROWCOL_RESCALE_RESCALE_STREAMING_H
#define TINTORA_MODULES_ROWCOL_RESCALE_RESCALE_STREAMING_H

#include "frame/sparse_view.h"

namespace rescale_streaming {

// target = diag(row_factors) * source * diag(column_factors) exactly as
// rescale_entries computes it, with streaming stores. Returns false, having
// written nothing, when this machine or the target's alignment does not allow
// them. Needs at least one stored entry.
bool rescale_entries_streaming(const SparseView& source, const double* row_factors,
                               const double* column_factors, const SparseView& target);

}  // namespace rescale_streaming

#endif  // TINTORA_MODULES_ROWCOL_RESCALE_RESCALE_STREAMING_H
