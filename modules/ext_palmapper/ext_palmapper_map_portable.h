// Mapping indices through the three channel tables, element by element. These
// rules fix every byte of the result; the faster variants reproduce them.
#ifndef TINTORA_MODULES_EXT_PALMAPPER_EXT_PALMAPPER_MAP_PORTABLE_H
#define TINTORA_MODULES_EXT_PALMAPPER_EXT_PALMAPPER_MAP_PORTABLE_H

#include <cmath>
#include <cstdint>

namespace ext_palmapper {

// The colour tables, one byte per colour and channel.
struct ChannelTables {
  const std::uint8_t* red;    // count bytes
  const std::uint8_t* green;  // count bytes
  const std::uint8_t* blue;   // count bytes
  std::int64_t count;         // P, at least 1
};

// The three planes of the result, each as many bytes as there are pixels.
struct RgbPlanes {
  std::uint8_t* red;
  std::uint8_t* green;
  std::uint8_t* blue;
};

inline RgbPlanes advanced(const RgbPlanes& planes, std::int64_t offset) {
  return {planes.red + offset, planes.green + offset, planes.blue + offset};
}

// Zero-based colour of a one-based double index: NaN and values below 1 take
// the first colour, values above P the last, the rest floor(x + 0.5).
inline std::int64_t colour_of_double(double x, std::int64_t count) {
  if (std::isnan(x) || x < 1.0) return 0;
  if (x > static_cast<double>(count)) return count - 1;
  return static_cast<std::int64_t>(std::floor(x + 0.5)) - 1;
}

// Zero-based colour of a zero-based integer index: values past the table take
// the last colour.
inline std::int64_t colour_of_integer(std::uint64_t k, std::int64_t count) {
  return k < static_cast<std::uint64_t>(count) ? static_cast<std::int64_t>(k) : count - 1;
}

inline void put_colour(const ChannelTables& t, std::int64_t colour, const RgbPlanes& out,
                       std::int64_t e) {
  out.red[e] = t.red[colour];
  out.green[e] = t.green[colour];
  out.blue[e] = t.blue[colour];
}

// The records are copied to locals: byte stores may alias anything, and the
// compiler would otherwise reload every pointer after each store.
inline void map_double_portable(const double* x, std::int64_t n, const ChannelTables& tables,
                                const RgbPlanes& planes) {
  const ChannelTables t = tables;
  const RgbPlanes out = planes;
  for (std::int64_t e = 0; e < n; ++e) put_colour(t, colour_of_double(x[e], t.count), out, e);
}

template <typename Index>
void map_integer_portable(const Index* x, std::int64_t n, const ChannelTables& tables,
                          const RgbPlanes& planes) {
  const ChannelTables t = tables;
  const RgbPlanes out = planes;
  for (std::int64_t e = 0; e < n; ++e) put_colour(t, colour_of_integer(x[e], t.count), out, e);
}

}  // namespace ext_palmapper

#endif  // TINTORA_MODULES_EXT_PALMAPPER_EXT_PALMAPPER_MAP_PORTABLE_H
