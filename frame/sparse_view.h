// SparseView: a sparse matrix seen in place, in compressed-sparse-column form,
// and the routine that fills one from a host sparse array. The record is
// plain: it copies nothing and owns nothing. The kernels take it, so this
// header names the host array type only and includes nothing of the host.
#ifndef TINTORA_FRAME_SPARSE_VIEW_H
#define TINTORA_FRAME_SPARSE_VIEW_H

#include <cstdint>

struct SparseView {
  std::int64_t rows;            // m
  std::int64_t cols;            // n; 0 when the caller did not ask for it
  double* values;               // room for nzmax values; positions [0, jc[n]) are stored entries
  double* imag;                 // like values; null for a real matrix or when not asked for
  std::uint64_t* row_indices;   // like values; strictly increasing within a column, each < m
  std::uint64_t* col_pointers;  // n + 1 entries; column j occupies [jc[j], jc[j+1])
};

// The host's opaque array, as frame/host_api.h declares it.
extern "C" {
typedef struct mxArray_tag mxArray;
}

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

#endif  // TINTORA_FRAME_SPARSE_VIEW_H
