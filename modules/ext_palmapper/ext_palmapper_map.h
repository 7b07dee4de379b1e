// Mapping every pixel of an index image through the channel tables, in the
// fastest variant the processor offers. The variants are exposed so that the
// tests can run each one the machine supports and compare their bytes.
#ifndef TINTORA_MODULES_EXT_PALMAPPER_EXT_PALMAPPER_MAP_H
#define TINTORA_MODULES_EXT_PALMAPPER_EXT_PALMAPPER_MAP_H

#include <cstdint>

#include "modules/ext_palmapper/ext_palmapper_map_avx2.h"
#include "modules/ext_palmapper/ext_palmapper_map_portable.h"

namespace ext_palmapper {

// How X stores its indices: one-based doubles, or zero-based bytes / halfwords.
enum class IndexKind { float64, uint8, uint16 };

enum class MapVariant { portable, avx2 };
constexpr MapVariant kAllVariants[] = {MapVariant::portable, MapVariant::avx2};

inline const char* variant_name(MapVariant v) {
  return v == MapVariant::avx2 ? "avx2" : "portable";
}

// Whether this processor (and its operating system) can run the variant.
inline bool variant_supported(MapVariant v) {
  switch (v) {
    case MapVariant::portable:
      return true;
    case MapVariant::avx2:
      return avx2::supported();
  }
  return false;
}

inline MapVariant fastest_variant() {
  return variant_supported(MapVariant::avx2) ? MapVariant::avx2 : MapVariant::portable;
}

// out.<channel>[e] = table[colour of x[e]] for e in [0, n). The caller makes
// sure the variant is supported.
inline void map_pixels(MapVariant v, IndexKind kind, const void* x, std::int64_t n,
                       const ChannelTables& t, const RgbPlanes& out) {
  if (v == MapVariant::avx2) {
    switch (kind) {
      case IndexKind::float64: return avx2::map_double(static_cast<const double*>(x), n, t, out);
      case IndexKind::uint8: return avx2::map_uint8(static_cast<const std::uint8_t*>(x), n, t, out);
      case IndexKind::uint16: return avx2::map_uint16(static_cast<const std::uint16_t*>(x), n, t, out);
    }
  }
  switch (kind) {
    case IndexKind::float64: return map_double_portable(static_cast<const double*>(x), n, t, out);
    case IndexKind::uint8: return map_integer_portable(static_cast<const std::uint8_t*>(x), n, t, out);
    case IndexKind::uint16: return map_integer_portable(static_cast<const std::uint16_t*>(x), n, t, out);
  }
}

}  // namespace ext_palmapper

#endif  // TINTORA_MODULES_EXT_PALMAPPER_EXT_PALMAPPER_MAP_H
