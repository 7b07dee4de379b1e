// The AVX2 variant of the mapping. One pass over X writes all three planes;
// every byte equals what the portable rules give.
//
// Three ways to look a colour up, chosen by the table size P:
// - P <= 64: byte shuffles over 16-entry slices of the tables, 32 pixels per
//   shuffle and channel;
// - up to 256 colours in reach: one 32-bit load per pixel from a packed
//   red|green|blue table, then a byte transpose into the three planes;
// - P > 256 with uint16 or double X: three byte loads per pixel, gathered
//   into 8-byte words per plane so each plane gets one store per 8 pixels.
// uint16 and double indices are first turned into zero-based colours in a
// small block buffer by vector clamps and roundings.
#include "modules/ext_palmapper/ext_palmapper_map_avx2.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

// Only the functions so marked use AVX2 instructions: the file is compiled
// for the baseline processor, and the dispatch runs them only where the
// processor has AVX2.
#define TINTORA_AVX2 __attribute__((target("avx2")))

namespace ext_palmapper {
namespace avx2 {
namespace {

constexpr std::int64_t kMaxSlices = 4;            // P <= 64 takes the shuffle path
constexpr std::int64_t kBlock = 1024;             // pixels per index buffer
constexpr std::int64_t kLargestByteTable = 256;   // colours reachable from a byte index

// X is read this many bytes ahead with software prefetches. One pass over X
// writes three planes besides, and the hardware prefetcher alone keeps too
// few lines of X in flight: on large images the hint speeds up every path,
// the double and uint16 ones most (bench/RESULTS.md keeps the figures).
constexpr std::int64_t kPrefetchAhead = 8192;

inline void prefetch_ahead(const void* p) {
  _mm_prefetch(static_cast<const char*>(p) + kPrefetchAhead, _MM_HINT_T0);
}

// Everything a byte-indexed lookup needs, built once per call (about 1.2 KiB,
// on the stack).
struct ByteLookup {
  // Slice s holds entries 16s..16s+15 (clamped to P-1) XOR-ed with slice s-1.
  // Shuffling with k - 16s gives zero for slices above k's own (the index
  // byte's top bit is set), and the XOR of slices 0..h telescopes to slice h.
  std::uint8_t slices[3][kMaxSlices][16];
  std::int64_t slice_count;  // 0 when P > 64
  // red | green << 8 | blue << 16 of colour min(k, P-1), for every byte k.
  std::uint32_t packed[kLargestByteTable];
  std::uint8_t last;  // min(P, 256) - 1: byte indices are clamped to it first
};

inline void prepare_byte_lookup(const ChannelTables& t, ByteLookup& b) {
  const std::int64_t reach = std::min<std::int64_t>(t.count, kLargestByteTable);
  b.last = static_cast<std::uint8_t>(reach - 1);
  for (std::int64_t k = 0; k < kLargestByteTable; ++k) {
    const std::int64_t c = std::min<std::int64_t>(k, reach - 1);
    b.packed[k] = static_cast<std::uint32_t>(t.red[c]) |
                  static_cast<std::uint32_t>(t.green[c]) << 8 |
                  static_cast<std::uint32_t>(t.blue[c]) << 16;
  }
  b.slice_count = t.count <= 16 * kMaxSlices ? (t.count + 15) / 16 : 0;
  const std::uint8_t* channels[3] = {t.red, t.green, t.blue};
  for (int ch = 0; ch < 3; ++ch) {
    for (std::int64_t s = 0; s < b.slice_count; ++s) {
      for (int l = 0; l < 16; ++l) {
        const std::uint8_t here = channels[ch][std::min<std::int64_t>(16 * s + l, reach - 1)];
        const std::uint8_t below =
            s == 0 ? 0 : channels[ch][std::min<std::int64_t>(16 * (s - 1) + l, reach - 1)];
        b.slices[ch][s][l] = static_cast<std::uint8_t>(here ^ below);
      }
    }
  }
}

// Scalar lookup of one byte index, for the tails of the vector loops.
inline void put_packed(const ByteLookup& b, std::uint8_t k, const RgbPlanes& out, std::int64_t e) {
  const std::uint32_t rgb = b.packed[k];
  out.red[e] = static_cast<std::uint8_t>(rgb);
  out.green[e] = static_cast<std::uint8_t>(rgb >> 8);
  out.blue[e] = static_cast<std::uint8_t>(rgb >> 16);
}

template <int Slices>
TINTORA_AVX2 void lookup_bytes_by_shuffle(const std::uint8_t* k, std::int64_t n,
                                          const ByteLookup& b, const RgbPlanes& out) {
  __m256i red[Slices], green[Slices], blue[Slices];
  for (int s = 0; s < Slices; ++s) {
    red[s] = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b.slices[0][s])));
    green[s] = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b.slices[1][s])));
    blue[s] = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b.slices[2][s])));
  }
  const __m256i last = _mm256_set1_epi8(static_cast<char>(b.last));
  std::int64_t e = 0;
  for (; e + 32 <= n; e += 32) {
    if (e % 64 == 0) prefetch_ahead(k + e);
    const __m256i key = _mm256_min_epu8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(k + e)), last);
    __m256i r = _mm256_shuffle_epi8(red[0], key);
    __m256i g = _mm256_shuffle_epi8(green[0], key);
    __m256i bl = _mm256_shuffle_epi8(blue[0], key);
    for (int s = 1; s < Slices; ++s) {
      const __m256i idx = _mm256_sub_epi8(key, _mm256_set1_epi8(static_cast<char>(16 * s)));
      r = _mm256_xor_si256(r, _mm256_shuffle_epi8(red[s], idx));
      g = _mm256_xor_si256(g, _mm256_shuffle_epi8(green[s], idx));
      bl = _mm256_xor_si256(bl, _mm256_shuffle_epi8(blue[s], idx));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out.red + e), r);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out.green + e), g);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out.blue + e), bl);
  }
  for (; e < n; ++e) put_packed(b, k[e], out, e);
}

// Four packed colours, for the bytes of w from the lowest up.
TINTORA_AVX2 inline __m128i four_packed(const std::uint32_t* packed, std::uint64_t w) {
  __m128i v = _mm_cvtsi32_si128(static_cast<int>(packed[w & 255]));
  v = _mm_insert_epi32(v, static_cast<int>(packed[(w >> 8) & 255]), 1);
  v = _mm_insert_epi32(v, static_cast<int>(packed[(w >> 16) & 255]), 2);
  return _mm_insert_epi32(v, static_cast<int>(packed[(w >> 24) & 255]), 3);
}

TINTORA_AVX2 inline void lookup_bytes_packed(const std::uint8_t* k, std::int64_t n,
                                             const ByteLookup& b, const RgbPlanes& out) {
  // Within each 128-bit lane: the four reds, then greens, blues and the spare byte.
  const __m256i group = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15,
                                         0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
  std::int64_t e = 0;
  for (; e + 32 <= n; e += 32) {
    if (e % 64 == 0) prefetch_ahead(k + e);
    std::uint64_t w[4];
    std::memcpy(w, k + e, sizeof w);
    // Low lanes take pixels 0..15, high lanes 16..31; vector q holds pixels
    // 4q..4q+3 of each half.
    __m256i v0 = _mm256_setr_m128i(four_packed(b.packed, w[0]), four_packed(b.packed, w[2]));
    __m256i v1 = _mm256_setr_m128i(four_packed(b.packed, w[0] >> 32), four_packed(b.packed, w[2] >> 32));
    __m256i v2 = _mm256_setr_m128i(four_packed(b.packed, w[1]), four_packed(b.packed, w[3]));
    __m256i v3 = _mm256_setr_m128i(four_packed(b.packed, w[1] >> 32), four_packed(b.packed, w[3] >> 32));
    v0 = _mm256_shuffle_epi8(v0, group);
    v1 = _mm256_shuffle_epi8(v1, group);
    v2 = _mm256_shuffle_epi8(v2, group);
    v3 = _mm256_shuffle_epi8(v3, group);
    const __m256i rg01 = _mm256_unpacklo_epi32(v0, v1), rg23 = _mm256_unpacklo_epi32(v2, v3);
    const __m256i b01 = _mm256_unpackhi_epi32(v0, v1), b23 = _mm256_unpackhi_epi32(v2, v3);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out.red + e), _mm256_unpacklo_epi64(rg01, rg23));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out.green + e), _mm256_unpackhi_epi64(rg01, rg23));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out.blue + e), _mm256_unpacklo_epi64(b01, b23));
  }
  for (; e < n; ++e) put_packed(b, k[e], out, e);
}

TINTORA_AVX2 inline void lookup_bytes(const std::uint8_t* k, std::int64_t n, const ByteLookup& b,
                                      const RgbPlanes& out) {
  switch (b.slice_count) {
    case 1: return lookup_bytes_by_shuffle<1>(k, n, b, out);
    case 2: return lookup_bytes_by_shuffle<2>(k, n, b, out);
    case 3: return lookup_bytes_by_shuffle<3>(k, n, b, out);
    case 4: return lookup_bytes_by_shuffle<4>(k, n, b, out);
    default: return lookup_bytes_packed(k, n, b, out);
  }
}

// Colours of zero-based indices already within the table, for any P: three
// byte loads per pixel, one 8-byte store per plane and 8 pixels.
template <typename Index>
TINTORA_AVX2 void lookup_wide(const Index* k, std::int64_t n, const ChannelTables& t,
                              const RgbPlanes& out) {
  std::int64_t e = 0;
  for (; e + 8 <= n; e += 8) {
    std::uint64_t r = 0, g = 0, b = 0;
    for (int j = 0; j < 8; ++j) {
      const Index c = k[e + j];
      r |= static_cast<std::uint64_t>(t.red[c]) << (8 * j);
      g |= static_cast<std::uint64_t>(t.green[c]) << (8 * j);
      b |= static_cast<std::uint64_t>(t.blue[c]) << (8 * j);
    }
    std::memcpy(out.red + e, &r, 8);
    std::memcpy(out.green + e, &g, 8);
    std::memcpy(out.blue + e, &b, 8);
  }
  for (; e < n; ++e) put_colour(t, k[e], out, e);
}

// Four zero-based colours of one-based double indices, as 32-bit integers.
// The index is clamped to [1, P] first: max(v, 1) returns its second operand
// when v is NaN, so NaN takes colour 1. Inside [1, P] the clamp changes
// nothing and v + 0.5 is rounded in double exactly as the scalar rule rounds
// it; at the ends floor(1.5) = 1 and floor(P + 0.5) = P, as the rule asks.
// The sum is positive, so truncation is floor. Needs P < 2^31.
TINTORA_AVX2 inline __m128i four_double_colours(const double* x, __m256d top) {
  const __m256d clamped = _mm256_min_pd(_mm256_max_pd(_mm256_loadu_pd(x), _mm256_set1_pd(1.0)), top);
  const __m128i one_based = _mm256_cvttpd_epi32(_mm256_add_pd(clamped, _mm256_set1_pd(0.5)));
  return _mm_sub_epi32(one_based, _mm_set1_epi32(1));
}

// Zero-based colours of n double indices, as bytes (P <= 256).
TINTORA_AVX2 inline void colours_of(const double* x, std::int64_t n, std::int64_t count, std::uint8_t* k) {
  const __m256d top = _mm256_set1_pd(static_cast<double>(count));
  std::int64_t e = 0;
  for (; e + 16 <= n; e += 16) {
    prefetch_ahead(x + e);  // 16 doubles: two lines
    prefetch_ahead(x + e + 8);
    const __m128i c01 = _mm_packus_epi32(four_double_colours(x + e, top), four_double_colours(x + e + 4, top));
    const __m128i c23 = _mm_packus_epi32(four_double_colours(x + e + 8, top), four_double_colours(x + e + 12, top));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(k + e), _mm_packus_epi16(c01, c23));
  }
  for (; e < n; ++e) k[e] = static_cast<std::uint8_t>(colour_of_double(x[e], count));
}

// Zero-based colours of n double indices, as 32-bit integers (P < 2^31).
TINTORA_AVX2 inline void colours_of(const double* x, std::int64_t n, std::int64_t count, std::uint32_t* k) {
  const __m256d top = _mm256_set1_pd(static_cast<double>(count));
  std::int64_t e = 0;
  for (; e + 8 <= n; e += 8) {
    prefetch_ahead(x + e);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(k + e), four_double_colours(x + e, top));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(k + e + 4), four_double_colours(x + e + 4, top));
  }
  for (; e + 4 <= n; e += 4) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(k + e), four_double_colours(x + e, top));
  }
  for (; e < n; ++e) k[e] = static_cast<std::uint32_t>(colour_of_double(x[e], count));
}

// Zero-based colours of n uint16 indices, as bytes (P <= 256).
TINTORA_AVX2 inline void colours_of(const std::uint16_t* x, std::int64_t n, std::int64_t count,
                                    std::uint8_t* k) {
  const __m256i last = _mm256_set1_epi16(static_cast<short>(count - 1));
  std::int64_t e = 0;
  for (; e + 32 <= n; e += 32) {
    prefetch_ahead(x + e);
    const __m256i a = _mm256_min_epu16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(x + e)), last);
    const __m256i b = _mm256_min_epu16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(x + e + 16)), last);
    // The pack interleaves 64-bit quarters a0 b0 a1 b1; put them back in order.
    const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), 0xD8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(k + e), bytes);
  }
  for (; e < n; ++e) k[e] = static_cast<std::uint8_t>(colour_of_integer(x[e], count));
}

// Zero-based colours of n uint16 indices, as 16-bit integers (any P).
TINTORA_AVX2 inline void colours_of(const std::uint16_t* x, std::int64_t n, std::int64_t count,
                                    std::uint16_t* k) {
  const std::int64_t last = std::min<std::int64_t>(count - 1, 65535);
  const __m256i top = _mm256_set1_epi16(static_cast<short>(last));
  std::int64_t e = 0;
  for (; e + 16 <= n; e += 16) {
    if (e % 32 == 0) prefetch_ahead(x + e);
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x + e));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(k + e), _mm256_min_epu16(v, top));
  }
  for (; e < n; ++e) k[e] = static_cast<std::uint16_t>(colour_of_integer(x[e], count));
}

// The lookup of a block of colours: bytes through the byte lookup, wider
// colours through the tables themselves.
TINTORA_AVX2 inline void look_up(const std::uint8_t* k, std::int64_t n, const ByteLookup& b, const RgbPlanes& out) {
  lookup_bytes(k, n, b, out);
}
template <typename Colour>
TINTORA_AVX2 void look_up(const Colour* k, std::int64_t n, const ChannelTables& t, const RgbPlanes& out) {
  lookup_wide(k, n, t, out);
}

// uint16 and double X are read in blocks: each block's colours go to a small
// buffer on the stack, then through the lookup into the planes.
template <typename Colour, typename Index, typename Lookup>
TINTORA_AVX2 void map_in_blocks(const Index* x, std::int64_t n, std::int64_t count, const Lookup& lookup,
                                const RgbPlanes& out) {
  alignas(32) Colour colours[kBlock];
  for (std::int64_t start = 0; start < n; start += kBlock) {
    const std::int64_t m = std::min(kBlock, n - start);
    colours_of(x + start, m, count, colours);
    look_up(colours, m, lookup, advanced(out, start));
  }
}

TINTORA_AVX2 void map_uint8_avx2(const std::uint8_t* x, std::int64_t n, const ChannelTables& t,
                                 const RgbPlanes& out) {
  ByteLookup b;
  prepare_byte_lookup(t, b);
  lookup_bytes(x, n, b, out);  // a byte never reaches past the packed table
}

TINTORA_AVX2 void map_uint16_avx2(const std::uint16_t* x, std::int64_t n, const ChannelTables& t,
                                  const RgbPlanes& out) {
  if (t.count <= kLargestByteTable) {
    ByteLookup b;
    prepare_byte_lookup(t, b);
    map_in_blocks<std::uint8_t>(x, n, t.count, b, out);
  } else {
    map_in_blocks<std::uint16_t>(x, n, t.count, t, out);
  }
}

// Tables too long for 32-bit colour numbers fall back to the portable rules.
constexpr std::int64_t kLongestDoubleTable = 0x7fffffff;

TINTORA_AVX2 void map_double_avx2(const double* x, std::int64_t n, const ChannelTables& t,
                                  const RgbPlanes& out) {
  if (t.count <= kLargestByteTable) {
    ByteLookup b;
    prepare_byte_lookup(t, b);
    map_in_blocks<std::uint8_t>(x, n, t.count, b, out);
  } else if (t.count <= kLongestDoubleTable) {
    map_in_blocks<std::uint32_t>(x, n, t.count, t, out);
  } else {
    map_double_portable(x, n, t, out);
  }
}

// Asked once, while the module file is loaded, before any call can run:
// the answer fills the compiler runtime's processor record, which calls
// from several threads would otherwise all write. Calls only read the
// constant; the record may still be empty here, hence the init.
bool processor_runs_avx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}
const bool kProcessorRunsAvx2 = processor_runs_avx2();

}  // namespace

bool supported() { return kProcessorRunsAvx2; }

void map_double(const double* x, std::int64_t n, const ChannelTables& t, const RgbPlanes& out) {
  map_double_avx2(x, n, t, out);
}

void map_uint8(const std::uint8_t* x, std::int64_t n, const ChannelTables& t, const RgbPlanes& out) {
  map_uint8_avx2(x, n, t, out);
}

void map_uint16(const std::uint16_t* x, std::int64_t n, const ChannelTables& t,
                const RgbPlanes& out) {
  map_uint16_avx2(x, n, t, out);
}

}  // namespace avx2
}  // namespace ext_palmapper

#else  // not x86: supported() is false, so the dispatch never calls the entries, which only keep it linking.

namespace ext_palmapper {
namespace avx2 {

bool supported() { return false; }
void map_double(const double*, std::int64_t, const ChannelTables&, const RgbPlanes&) {}
void map_uint8(const std::uint8_t*, std::int64_t, const ChannelTables&, const RgbPlanes&) {}
void map_uint16(const std::uint16_t*, std::int64_t, const ChannelTables&, const RgbPlanes&) {}

}  // namespace avx2
}  // namespace ext_palmapper

#endif
