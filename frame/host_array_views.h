// Views of host sparse arrays: where the host's storage meets the host-free
// records of frame/sparse_records.h.
#ifndef TINTORA_FRAME_HOST_ARRAY_VIEWS_H
#define TINTORA_FRAME_HOST_ARRAY_VIEWS_H

#include "frame/host_api.h"
#include "frame/sparse_records.h"

// Every field of a sparse double array, read-only: the view of an argument.
// imag is null for a real one.
SparseView view_sparse(const mxArray* array);

// The same fields, writable: the view of a result the module has created.
SparseResult view_sparse_result(mxArray* array);

#endif  // TINTORA_FRAME_HOST_ARRAY_VIEWS_H
