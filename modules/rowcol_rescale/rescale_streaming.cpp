#include "modules/rowcol_rescale/rescale_streaming.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "modules/rowcol_rescale/rescale_case.h"

// Why it is shaped like this:
// - Plain stores to a cold output read every line first; streaming stores
//   write whole lines without that read, saving a third of the traffic.
// - Streaming stores are fastest when each array receives a burst of whole
//   lines in a row, so entries are done in chunks of two lines per array:
//   values are computed into a small buffer on the stack, column by column,
//   then each array's lines are stored together.
// - Within a column, entries go in pairs with one factor; a pair that runs one
//   entry past its column computes a slot the next column overwrites, so a
//   column costs no odd-length tail.
// - The input streams are prefetched a few KiB ahead: the hardware prefetcher
//   alone leaves the loads short of the copy rate.
// - With rows scaled, the row factors of entries a little ahead are fetched
//   too: for rows in random order they are scattered loads no prefetcher
//   foresees, and a large d1 does not stay in cache.

#if defined(__x86_64__) && defined(__SSE2__)
#include <emmintrin.h>
#define TINTORA_RESCALE_STREAMING 1
#else
#define TINTORA_RESCALE_STREAMING 0
#endif

namespace rescale_streaming {

#if TINTORA_RESCALE_STREAMING
namespace {

using Index = std::uint64_t;

constexpr std::int64_t kChunk = 16;            // entries: two 64-byte lines of each array
constexpr std::int64_t kPrefetchAhead = 512;   // entries ahead of the chunk being scaled
constexpr std::int64_t kLine = 64;
constexpr std::int64_t kRowFactorAhead = 256;  // entries ahead whose row factors are fetched

// The column holding the position being scaled: its index, where it ends and
// its factor.
struct ColumnCursor {
  std::int64_t column = -1;
  std::int64_t end = 0;
  double factor = 1.0;
};

// Moves the cursor on to the column holding position p (p < stored count),
// skipping empty columns.
void seek(const Index* jc, const double* d2, std::int64_t p, ColumnCursor& cursor) {
  if (p < cursor.end) return;
  do {
    ++cursor.column;
    cursor.end = static_cast<std::int64_t>(jc[cursor.column + 1]);
  } while (cursor.end <= p);
  cursor.factor = d2[cursor.column];
}

// The source and factor arrays and the target arrays written by entries.
struct Streams {
  const Index* __restrict jc;
  const Index* __restrict ir;
  const double* __restrict re;
  const double* __restrict im;
  const double* __restrict d1;
  const double* __restrict d2;
  Index* __restrict out_ir;
  double* __restrict out_re;
  double* __restrict out_im;
};

// Entries [begin, end) one at a time with plain stores: the few entries
// before the first whole line and after the last chunk.
template <bool kRows, bool kColumns, bool kComplex>
void scale_singly(const Streams& s, std::int64_t begin, std::int64_t end, ColumnCursor& cursor) {
  for (std::int64_t p = begin; p < end; ++p) {
    const Index r = s.ir[p];
    double v = s.re[p];
    double w = kComplex ? s.im[p] : 0.0;
    if (kRows) {
      const double g = s.d1[r];
      v = v * g;
      if (kComplex) w = w * g;
    }
    if (kColumns) {
      seek(s.jc, s.d2, p, cursor);
      v = v * cursor.factor;
      if (kComplex) w = w * cursor.factor;
    }
    s.out_ir[p] = r;
    s.out_re[p] = v;
    if (kComplex) s.out_im[p] = w;
  }
}

// Entries p and p+1 scaled into slots o and o+1 of the buffers, the column
// factor (when used) the same for both. Reads position p+1, which must exist.
template <bool kRows, bool kColumns, bool kComplex>
inline void scale_pair(std::int64_t p, std::int64_t o, __m128d factor, const Index* __restrict ir,
                       const double* __restrict re, const double* __restrict im,
                       const double* __restrict d1, double* __restrict buf_re,
                       double* __restrict buf_im) {
  __m128d v = _mm_loadu_pd(re + p);
  __m128d w = kComplex ? _mm_loadu_pd(im + p) : v;
  if (kRows) {
    const __m128i rows = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ir + p));
    const auto r0 = static_cast<Index>(_mm_cvtsi128_si64(rows));
    const auto r1 = static_cast<Index>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(rows, rows)));
    const __m128d g = _mm_loadh_pd(_mm_load_sd(d1 + r0), d1 + r1);
    v = _mm_mul_pd(v, g);
    if (kComplex) w = _mm_mul_pd(w, g);
  }
  if (kColumns) {
    v = _mm_mul_pd(v, factor);
    if (kComplex) w = _mm_mul_pd(w, factor);
  }
  _mm_storeu_pd(buf_re + o, v);
  if (kComplex) _mm_storeu_pd(buf_im + o, w);
}

// Chunks [begin, end), each kChunk entries starting on a line of out_re.
// end stays below the stored count, so a pair may read one entry past it.
// The arrays come as separate restricted pointers (not a record) so that the
// compiler keeps them in registers across the stores.
template <bool kRows, bool kColumns, bool kComplex>
void scale_chunks(std::int64_t begin, std::int64_t end, std::int64_t count, ColumnCursor& cursor,
                  const Index* __restrict jc, const Index* __restrict ir,
                  const double* __restrict re, const double* __restrict im,
                  const double* __restrict d1, const double* __restrict d2,
                  Index* __restrict out_ir, double* __restrict out_re, double* __restrict out_im) {
  alignas(kLine) double buf_re[kChunk + 2];
  alignas(kLine) double buf_im[kComplex ? kChunk + 2 : 2];
  ColumnCursor c = cursor;
  for (std::int64_t p = begin; p < end; p += kChunk) {
    if (p + kPrefetchAhead + kChunk <= count) {
      for (std::int64_t k = 0; k < kChunk; k += kLine / 8) {
        _mm_prefetch(reinterpret_cast<const char*>(re + p + kPrefetchAhead + k), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(ir + p + kPrefetchAhead + k), _MM_HINT_T0);
        if (kComplex) {
          _mm_prefetch(reinterpret_cast<const char*>(im + p + kPrefetchAhead + k), _MM_HINT_T0);
        }
      }
    }

    if (kRows && p + kRowFactorAhead + kChunk <= count) {
      for (std::int64_t k = 0; k < kChunk; ++k) {
        _mm_prefetch(reinterpret_cast<const char*>(d1 + ir[p + kRowFactorAhead + k]), _MM_HINT_T0);
      }
    }

    if (!kColumns) {
      for (std::int64_t k = 0; k < kChunk; k += 2) {
        scale_pair<kRows, false, kComplex>(p + k, k, _mm_setzero_pd(), ir, re, im, d1, buf_re,
                                           buf_im);
      }
    } else {
      // Column segments of the chunk; a segment of odd length writes one
      // slot past its end, which the next segment (or the spare slot) takes.
      std::int64_t q = p;
      const std::int64_t stop = p + kChunk;
      for (;;) {
        const std::int64_t segment_end = std::min(c.end, stop);
        const __m128d factor = _mm_set1_pd(c.factor);
        for (; q < segment_end; q += 2) {
          scale_pair<kRows, true, kComplex>(q, q - p, factor, ir, re, im, d1, buf_re, buf_im);
        }
        q = segment_end;
        if (q == stop) break;
        seek(jc, d2, q, c);
      }
    }

    for (std::int64_t k = 0; k < kChunk; k += 2) {
      _mm_stream_pd(out_re + p + k, _mm_load_pd(buf_re + k));
    }
    for (std::int64_t k = 0; k < kChunk; k += 2) {
      _mm_stream_si128(reinterpret_cast<__m128i*>(out_ir + p + k),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(ir + p + k)));
    }
    if (kComplex) {
      for (std::int64_t k = 0; k < kChunk; k += 2) {
        _mm_stream_pd(out_im + p + k, _mm_load_pd(buf_im + k));
      }
    }
  }
  cursor = c;
}

template <bool kRows, bool kColumns, bool kComplex>
void scale_all(const Streams& s, std::int64_t count, std::int64_t head) {
  ColumnCursor cursor;
  scale_singly<kRows, kColumns, kComplex>(s, 0, head, cursor);
  // Whole chunks, stopping at least one entry short of the end.
  const std::int64_t chunks = count > head ? (count - head - 1) / kChunk : 0;
  const std::int64_t chunks_end = head + chunks * kChunk;
  if (kColumns && chunks > 0) seek(s.jc, s.d2, head, cursor);
  scale_chunks<kRows, kColumns, kComplex>(head, chunks_end, count, cursor, s.jc, s.ir, s.re, s.im,
                                          s.d1, s.d2, s.out_ir, s.out_re, s.out_im);
  scale_singly<kRows, kColumns, kComplex>(s, chunks_end, count, cursor);
  _mm_sfence();  // the streamed lines reach memory before the caller reads them
}

// Interleaved complex parts: each entry's two parts fill one 16-byte slot,
// scaled together and streamed with one store, so the slots must be 16-byte
// aligned; the row indices are copied as they are.
template <bool kRows, bool kColumns>
void scale_all_interleaved(const Streams& s, std::int64_t count) {
  ColumnCursor cursor;
  for (std::int64_t p = 0; p < count; ++p) {
    if ((p & 3) == 0 && p + kPrefetchAhead < count) {
      _mm_prefetch(reinterpret_cast<const char*>(s.re + 2 * (p + kPrefetchAhead)), _MM_HINT_T0);
      if (kRows && (p & 7) == 0) {
        _mm_prefetch(reinterpret_cast<const char*>(s.ir + p + kPrefetchAhead), _MM_HINT_T0);
      }
    }
    if (kRows && p + kRowFactorAhead < count) {
      _mm_prefetch(reinterpret_cast<const char*>(s.d1 + s.ir[p + kRowFactorAhead]), _MM_HINT_T0);
    }
    __m128d v = _mm_loadu_pd(s.re + 2 * p);
    if (kRows) v = _mm_mul_pd(v, _mm_set1_pd(s.d1[s.ir[p]]));
    if (kColumns) {
      seek(s.jc, s.d2, p, cursor);
      v = _mm_mul_pd(v, _mm_set1_pd(cursor.factor));
    }
    _mm_stream_pd(s.out_re + 2 * p, v);
  }
  std::memcpy(s.out_ir, s.ir, static_cast<std::size_t>(count) * sizeof(Index));
  _mm_sfence();
}

std::uintptr_t address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

// Streaming stores write 16 aligned bytes: every target array written by
// entries must sit at the same offset from a 16-byte boundary, 8-byte aligned.
bool streamable(const SparseResult& target) {
  const std::uintptr_t offset = address(target.values) & 15;
  if (target.interleaved) return offset == 0;  // one 16-byte slot per entry
  if ((offset & 7) != 0 || (address(target.row_indices) & 15) != offset) return false;
  return target.imag == nullptr || (address(target.imag) & 15) == offset;
}

}  // namespace

#endif  // TINTORA_RESCALE_STREAMING

bool rescale_entries_streaming(const SparseView& source, const double* row_factors,
                               const double* column_factors, const SparseResult& target) {
#if TINTORA_RESCALE_STREAMING
  // Without factors the result is a plain copy, and memcpy already streams.
  if ((!row_factors && !column_factors) || !streamable(target)) return false;
  const std::int64_t n = source.cols;
  const Index* jc = source.col_pointers;
  const auto count = static_cast<std::int64_t>(jc[n]);
  if (count <= 0) return false;

  std::memcpy(target.col_pointers, jc, static_cast<std::size_t>(n + 1) * sizeof(Index));
  const Streams s{jc,          source.row_indices, source.values,      source.imag,
                  row_factors, column_factors,     target.row_indices, target.values,
                  target.imag};
  if (source.interleaved) {
    for_case(row_factors, column_factors, false, [&](auto rows, auto columns, auto) {
      if constexpr (rows || columns) scale_all_interleaved<rows, columns>(s, count);
    });
    return true;
  }
  // Entries before out_re's first line boundary go singly.
  const auto to_line = static_cast<std::int64_t>(((kLine - (address(target.values) & (kLine - 1))) & (kLine - 1)) / 8);
  const std::int64_t head = std::min(to_line, count);

  for_case(row_factors, column_factors, source.imag, [&](auto rows, auto columns, auto complex) {
    if constexpr (rows || columns) scale_all<rows, columns, complex>(s, count, head);
  });
  return true;
#else
  (void)source, (void)row_factors, (void)column_factors, (void)target;
  return false;
#endif
}

bool streaming_stores_available() { return TINTORA_RESCALE_STREAMING != 0; }

}  // namespace rescale_streaming
