// The records through which kernels and modules see sparse matrices in
// compressed-sparse-column form: SparseView for a matrix that is only read
// (an argument), SparseResult for the storage of one being filled (a result).
// Both are plain: they copy nothing and own nothing, and this header names
// nothing of the host; frame/host_array_views.h fills them from host arrays.
#ifndef TINTORA_FRAME_SPARSE_RECORDS_H
#define TINTORA_FRAME_SPARSE_RECORDS_H

#include <cstdint>

// A complex matrix's parts lie either apart (imag like values) or interleaved
// (frame/complex_storage.h): then values holds 2 * nzmax doubles, entry p's
// real part at values[2p] and its imaginary part at values[2p + 1], and imag
// is values + 1, so that imag is null exactly for a real matrix either way.
struct SparseView {
  std::int64_t rows;                  // m
  std::int64_t cols;                  // n
  const double* values;               // room for nzmax values; positions [0, jc[n]) are stored entries
  const double* imag;                 // like values; null for a real matrix
  bool interleaved;                   // complex parts interleaved in values (see above)
  const std::uint64_t* row_indices;   // like values; strictly increasing within a column, each < m
  const std::uint64_t* col_pointers;  // n + 1 entries; column j occupies [jc[j], jc[j+1])
};

// SparseView's fields, writable: whoever fills it writes the column
// pointers, the row indices and the values of the stored entries.
struct SparseResult {
  std::int64_t rows;
  std::int64_t cols;
  double* values;
  double* imag;
  bool interleaved;
  std::uint64_t* row_indices;
  std::uint64_t* col_pointers;
};

#endif  // TINTORA_FRAME_SPARSE_RECORDS_H
