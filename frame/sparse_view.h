// SparseView: a sparse matrix seen in place, in compressed-sparse-column form.
// The record is plain: it copies nothing and owns nothing. The kernels take
// it, so this header names nothing of the host; frame/view_sparse.h fills one
// from a host array.
#ifndef TINTORA_FRAME_SPARSE_VIEW_H
#define TINTORA_FRAME_SPARSE_VIEW_H

#include <cstdint>

struct SparseView {
  std::int64_t rows;            // m
  std::int64_t cols;            // n
  double* values;               // room for nzmax values; positions [0, jc[n]) are stored entries
  double* imag;                 // like values; null for a real matrix
  std::uint64_t* row_indices;   // like values; strictly increasing within a column, each < m
  std::uint64_t* col_pointers;  // n + 1 entries; column j occupies [jc[j], jc[j+1])
};

#endif  // TINTORA_FRAME_SPARSE_VIEW_H
