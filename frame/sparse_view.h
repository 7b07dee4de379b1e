// SparseView: a sparse matrix seen in place, in compressed-sparse-column form.
// A plain record: it copies nothing and owns nothing. The kernels take it, so
// this header depends on nothing of the host.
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

#endif  // TINTORA_FRAME_SPARSE_VIEW_H
