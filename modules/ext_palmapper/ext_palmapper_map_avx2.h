// The AVX2 variant of the mapping (ext_palmapper_map_avx2.cpp), for the dispatch in
// ext_palmapper_map.h. Every byte it writes equals what the portable rules give.
#ifndef TINTORA_MODULES_EXT_PALMAPPER_EXT_PALMAPPER_MAP_AVX2_H
#define TINTORA_MODULES_EXT_PALMAPPER_EXT_PALMAPPER_MAP_AVX2_H

#include <cstdint>

#include "modules/ext_palmapper/ext_palmapper_map_portable.h"

namespace ext_palmapper {
namespace avx2 {

// Whether the variant was built (x86 only) and this processor, with its
// operating system, runs AVX2 instructions: decided when the module file
// (or program) is loaded; a call only reads the answer.
bool supported();

// out.<channel>[e] = table[colour of x[e]] for e in [0, n). Only where
// supported() holds.
void map_double(const double* x, std::int64_t n, const ChannelTables& t, const RgbPlanes& out);
void map_uint8(const std::uint8_t* x, std::int64_t n, const ChannelTables& t, const RgbPlanes& out);
void map_uint16(const std::uint16_t* x, std::int64_t n, const ChannelTables& t, const RgbPlanes& out);

}  // namespace avx2
}  // namespace ext_palmapper

#endif  // TINTORA_MODULES_EXT_PALMAPPER_EXT_PALMAPPER_MAP_AVX2_H
