#include "modules/rowcol_rescale/rescale_entries.h"

#include <cstdint>
#include <cstring>

#include "modules/rowcol_rescale/rescale_streaming.h"

// One loop per case and per real/complex, chosen once: the inner loops carry
// no branches, so the compiler can vectorise the column-only loops and keep
// the row loops to a load, a gathered factor and a multiply per entry. The
// row-only case needs no column structure and runs flat over all entries.
// Matrices too large for the cache take the streaming version instead
// (rescale_streaming.h), which gives the same bits.
namespace {

using Index = std::uint64_t;

// From this many stored entries (4 MiB of values and row indices) the result
// no longer stays in cache for its next reader, and streaming stores win.
constexpr std::int64_t kStreamingThreshold = std::int64_t{1} << 18;

// memcpy of `count` elements; nothing at all for none, where a host may hand
// out null storage.
template <typename T>
void copy_elements(std::int64_t count, const T* in, T* out) {
  if (count > 0) std::memcpy(out, in, static_cast<std::size_t>(count) * sizeof(T));
}

void scale_rows(std::int64_t count, const Index* __restrict rows, const double* __restrict d1,
                const double* __restrict in, double* __restrict out) {
  for (std::int64_t p = 0; p < count; ++p) out[p] = in[p] * d1[rows[p]];
}

void scale_rows_complex(std::int64_t count, const Index* __restrict rows,
                        const double* __restrict d1, const double* __restrict in_re,
                        const double* __restrict in_im, double* __restrict out_re,
                        double* __restrict out_im) {
  for (std::int64_t p = 0; p < count; ++p) {
    const double f = d1[rows[p]];
    out_re[p] = in_re[p] * f;
    out_im[p] = in_im[p] * f;
  }
}

void scale_columns(std::int64_t n, const Index* __restrict jc, const double* __restrict d2,
                   const double* __restrict in, double* __restrict out) {
  for (std::int64_t j = 0; j < n; ++j) {
    const double f = d2[j];
    const std::int64_t end = static_cast<std::int64_t>(jc[j + 1]);
    for (std::int64_t p = static_cast<std::int64_t>(jc[j]); p < end; ++p) out[p] = in[p] * f;
  }
}

void scale_columns_complex(std::int64_t n, const Index* __restrict jc, const double* __restrict d2,
                           const double* __restrict in_re, const double* __restrict in_im,
                           double* __restrict out_re, double* __restrict out_im) {
  for (std::int64_t j = 0; j < n; ++j) {
    const double f = d2[j];
    const std::int64_t end = static_cast<std::int64_t>(jc[j + 1]);
    for (std::int64_t p = static_cast<std::int64_t>(jc[j]); p < end; ++p) {
      out_re[p] = in_re[p] * f;
      out_im[p] = in_im[p] * f;
    }
  }
}

void scale_both(std::int64_t n, const Index* __restrict jc, const Index* __restrict rows,
                const double* __restrict d1, const double* __restrict d2,
                const double* __restrict in, double* __restrict out) {
  for (std::int64_t j = 0; j < n; ++j) {
    const double f = d2[j];
    const std::int64_t end = static_cast<std::int64_t>(jc[j + 1]);
    for (std::int64_t p = static_cast<std::int64_t>(jc[j]); p < end; ++p) {
      out[p] = (in[p] * d1[rows[p]]) * f;
    }
  }
}

void scale_both_complex(std::int64_t n, const Index* __restrict jc, const Index* __restrict rows,
                        const double* __restrict d1, const double* __restrict d2,
                        const double* __restrict in_re, const double* __restrict in_im,
                        double* __restrict out_re, double* __restrict out_im) {
  for (std::int64_t j = 0; j < n; ++j) {
    const double f = d2[j];
    const std::int64_t end = static_cast<std::int64_t>(jc[j + 1]);
    for (std::int64_t p = static_cast<std::int64_t>(jc[j]); p < end; ++p) {
      const double r = d1[rows[p]];
      out_re[p] = (in_re[p] * r) * f;
      out_im[p] = (in_im[p] * r) * f;
    }
  }
}

}  // namespace

void rescale_entries(const SparseView& source, const double* row_factors,
                     const double* column_factors, const SparseView& target) {
  const std::int64_t n = source.cols;
  const Index* jc = source.col_pointers;
  const std::int64_t count = static_cast<std::int64_t>(jc[n]);
  const bool complex = source.imag != nullptr;

  if (count >= kStreamingThreshold &&
      rescale_streaming::rescale_entries_streaming(source, row_factors, column_factors, target)) {
    return;
  }

  copy_elements(n + 1, jc, target.col_pointers);
  copy_elements(count, source.row_indices, target.row_indices);

  if (row_factors && column_factors) {
    if (complex) {
      scale_both_complex(n, jc, source.row_indices, row_factors, column_factors, source.values,
                         source.imag, target.values, target.imag);
    } else {
      scale_both(n, jc, source.row_indices, row_factors, column_factors, source.values,
                 target.values);
    }
  } else if (row_factors) {
    if (complex) {
      scale_rows_complex(count, source.row_indices, row_factors, source.values, source.imag,
                         target.values, target.imag);
    } else {
      scale_rows(count, source.row_indices, row_factors, source.values, target.values);
    }
  } else if (column_factors) {
    if (complex) {
      scale_columns_complex(n, jc, column_factors, source.values, source.imag, target.values,
                            target.imag);
    } else {
      scale_columns(n, jc, column_factors, source.values, target.values);
    }
  } else {
    copy_elements(count, source.values, target.values);
    if (complex) copy_elements(count, source.imag, target.imag);
  }
}
