// Filling a SparseView from a host sparse array.
#ifndef TINTORA_FRAME_VIEW_SPARSE_H
#define TINTORA_FRAME_VIEW_SPARSE_H

#include "frame/host_api.h"
#include "frame/sparse_view.h"

// Optional parts of a view. Rows, values, row indices and column pointers are
// always read; a module asks for the rest only when it uses it.
enum SparseViewParts : unsigned {
  kViewBasic = 0,
  kViewColumnCount = 1u << 0,
  kViewImaginary = 1u << 1,
};

// Fills a view from a host sparse array, asking the host only for what
// `parts` names besides the basic fields.
SparseView view_sparse(const mxArray* array, unsigned parts);

#endif  // TINTORA_FRAME_VIEW_SPARSE_H
