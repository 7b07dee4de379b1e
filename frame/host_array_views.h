// Views of host arrays: where the host's storage meets the host-free records
// of frame/sparse_records.h, and the sizes of a full array.
#ifndef TINTORA_FRAME_HOST_ARRAY_VIEWS_H
#define TINTORA_FRAME_HOST_ARRAY_VIEWS_H

#include "frame/host_api.h"
#include "frame/sparse_records.h"

// Every field of a sparse double array, read-only: the view of an argument.
// imag is null for a real one.
SparseView view_sparse(const mxArray* array);

// The same fields, writable: the view of a result the module has created.
SparseResult view_sparse_result(mxArray* array);

// Rows and columns of an array as mxGetM and mxGetN count them (columns:
// every dimension after the first multiplied together), from one request
// for its dimensions. A host may make a fresh copy of an argument's
// dimensions for every mxGetM and the first mxGetN (Octave allocates one
// each time), a cost every small call would pay several times over, while
// the list of dimensions it hands out is made once per array and kept.
struct MatrixSize {
  mwSize rows;
  mwSize cols;
};
MatrixSize matrix_size(const mxArray* array);

#endif  // TINTORA_FRAME_HOST_ARRAY_VIEWS_H
