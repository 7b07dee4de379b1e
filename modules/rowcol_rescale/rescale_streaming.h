// The rescale for matrices far larger than the cache, with non-temporal
// stores so that no output line is read from memory before it is
// overwritten. rescale_entries takes it from a size on; declared here so
// that tests can run it on small inputs as well.
#ifndef TINTORA_MODULES_ROWCOL_RESCALE_RESCALE_STREAMING_H
#define TINTORA_MODULES_ROWCOL_RESCALE_RESCALE_STREAMING_H

#include "frame/sparse_records.h"

namespace rescale_streaming {

// Writes what rescale_entries writes (every column pointer, the row indices
// and the scaled entries, the same bits) and returns true; or returns false
// having written nothing when streaming stores gain nothing or cannot serve:
// no factors (a plain copy, which memcpy streams already), no stored entries,
// a machine without them, or target arrays that are not 8-byte aligned at one
// and the same offset from a 16-byte boundary (for interleaved complex parts:
// values not 16-byte aligned).
bool rescale_entries_streaming(const SparseView& source, const double* row_factors,
                               const double* column_factors, const SparseResult& target);

// Whether this build has the streaming stores (x86-64); without them every
// call above declines.
bool streaming_stores_available();

}  // namespace rescale_streaming

#endif  // TINTORA_MODULES_ROWCOL_RESCALE_RESCALE_STREAMING_H
