// The view of a host sparse array: where the host's storage meets the
// host-free SparseView record.
#ifndef TINTORA_FRAME_VIEW_SPARSE_H
#define TINTORA_FRAME_VIEW_SPARSE_H

#include "frame/host_api.h"
#include "frame/sparse_view.h"

// Every field of the view of a sparse double array; imag is null for a real
// one.
SparseView view_sparse(const mxArray* array);

#endif  // TINTORA_FRAME_VIEW_SPARSE_H
