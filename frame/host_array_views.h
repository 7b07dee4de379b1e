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

// The real parts of a full double array: element k's at values[k * stride].
// The stride is 1 but where the host interleaves a complex array's parts
// (frame/complex_storage.h); the imaginary parts are never asked for, which
// spares a copy where the host keeps them otherwise.
struct RealParts {
  const double* values;
  std::size_t stride;
};
RealParts real_parts(const mxArray* array);

#endif  // TINTORA_FRAME_HOST_ARRAY_VIEWS_H
