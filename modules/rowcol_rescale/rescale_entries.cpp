#include "modules/rowcol_rescale/rescale_entries.h"

#include <cstdint>
#include <cstring>

#include "modules/rowcol_rescale/rescale_case.h"
#include "modules/rowcol_rescale/rescale_streaming.h"

// One loop, instantiated per case (rows, columns, both, neither) and per
// real/complex, so the inner loop carries no branches: the compiler can
// vectorise the column-only loop and keep the row loops to a load, a gathered
// factor and a multiply per entry. Without column factors the entries need no
// column structure and run flat over the whole range. Matrices too large for
// the cache take the streaming version instead (rescale_streaming.cpp), which
// gives the same bits.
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

// Entries [begin, end) of one part (its real or imaginary values), all with
// the column factor f when columns are scaled.
template <bool kRows, bool kColumns>
void scale_stretch(std::int64_t begin, std::int64_t end, double f, const Index* __restrict rows,
                   const double* __restrict d1, const double* __restrict in,
                   double* __restrict out) {
  if constexpr (!kRows && !kColumns) {
    copy_elements(end - begin, in + begin, out + begin);
  } else {
    for (std::int64_t p = begin; p < end; ++p) {
      double v = in[p];
      if constexpr (kRows) v = v * d1[rows[p]];
      if constexpr (kColumns) v = v * f;
      out[p] = v;
    }
  }
}

// Both parts of entries [begin, end) in one pass, sharing each row factor.
// kStride 1: the parts apart, in their own arrays; 2: interleaved, entry p's
// real part at 2p and its imaginary part at 2p + 1 of one array (the
// imaginary pointers then point one past the real ones; each element is
// still reached through one pointer only, as __restrict requires).
template <bool kRows, bool kColumns, std::int64_t kStride>
void scale_stretch_complex(std::int64_t begin, std::int64_t end, double f,
                           const Index* __restrict rows, const double* __restrict d1,
                           const double* __restrict in_re, const double* __restrict in_im,
                           double* __restrict out_re, double* __restrict out_im) {
  if constexpr (!kRows && !kColumns) {
    if constexpr (kStride == 1) copy_elements(end - begin, in_im + begin, out_im + begin);
    copy_elements(kStride * (end - begin), in_re + kStride * begin, out_re + kStride * begin);
  } else {
    for (std::int64_t p = begin; p < end; ++p) {
      double v = in_re[kStride * p];
      double w = in_im[kStride * p];
      if constexpr (kRows) {
        const double g = d1[rows[p]];
        v = v * g;
        w = w * g;
      }
      if constexpr (kColumns) {
        v = v * f;
        w = w * f;
      }
      out_re[kStride * p] = v;
      out_im[kStride * p] = w;
    }
  }
}

template <bool kRows, bool kColumns, bool kComplex, bool kInterleaved>
void scale_stretch_of(const SparseView& s, const double* d1, const SparseResult& t,
                      std::int64_t begin, std::int64_t end, double f) {
  if constexpr (kComplex) {
    scale_stretch_complex<kRows, kColumns, kInterleaved ? 2 : 1>(begin, end, f, s.row_indices, d1, s.values,
                                                                 s.imag, t.values, t.imag);
  } else {
    scale_stretch<kRows, kColumns>(begin, end, f, s.row_indices, d1, s.values, t.values);
  }
}

// The whole matrix: structure copied, entries scaled stretch by stretch (a
// column each, or all of them at once when no column factor applies).
template <bool kRows, bool kColumns, bool kComplex, bool kInterleaved = false>
void scale_all(const SparseView& s, const double* d1, const double* d2, const SparseResult& t) {
  const std::int64_t n = s.cols;
  const Index* jc = s.col_pointers;
  const auto count = static_cast<std::int64_t>(jc[n]);
  copy_elements(n + 1, jc, t.col_pointers);
  copy_elements(count, s.row_indices, t.row_indices);
  if constexpr (kColumns) {
    for (std::int64_t j = 0; j < n; ++j) {
      scale_stretch_of<kRows, true, kComplex, kInterleaved>(s, d1, t, static_cast<std::int64_t>(jc[j]),
                                                            static_cast<std::int64_t>(jc[j + 1]), d2[j]);
    }
  } else {
    scale_stretch_of<kRows, false, kComplex, kInterleaved>(s, d1, t, 0, count, 1.0);
  }
}

}  // namespace

void rescale_entries(const SparseView& source, const double* row_factors,
                     const double* column_factors, const SparseResult& target) {
  const auto count = static_cast<std::int64_t>(source.col_pointers[source.cols]);
  if (count >= kStreamingThreshold &&
      rescale_streaming::rescale_entries_streaming(source, row_factors, column_factors, target)) {
    return;
  }
  if (source.interleaved) {
    for_case(row_factors, column_factors, false, [&](auto rows, auto columns, auto) {
      scale_all<rows, columns, true, true>(source, row_factors, column_factors, target);
    });
    return;
  }
  for_case(row_factors, column_factors, source.imag, [&](auto rows, auto columns, auto complex) {
    scale_all<rows, columns, complex>(source, row_factors, column_factors, target);
  });
}
