// The AVX2 variant of the mapping (palette_map_avx2.cpp), for the dispatch in
// palette_map.h. Every byte it writes equals what the portable rules give.
#ifndef TINTORA_EXT_PALMAPPER_PALETTE_MAP_AVX2_H
#define TINTORA_EXT_PALMAPPER_PALETTE_MAP_AVX2_H

#include <cstdint>

#include "modules/ext_palmapper/palette_map_portable.h"

namespace palmap {
namespace avx2 {

// Whether the variant was built (x86 only) and this processor, with its
// operating system, runs AVX2 instructions.
bool supported();

// out.<channel>[e] = table[colour of x[e]] for e in [0, n). Only where
// supported() holds.
void map_double(const double* x, std::int64_t n, const ChannelTables& t, const RgbPlanes& out);
void map_uint8(const std::uint8_t* x, std::int64_t n, const ChannelTables& t, const RgbPlanes& out);
void map_uint16(const std::uint16_t* x, std::int64_t n, const ChannelTables& t, const RgbPlanes& out);

}  // namespace avx2
}  // namespace palmap

#endif  // TINTORA_EXT_PALMAPPER_PALETTE_MAP_AVX2_H
