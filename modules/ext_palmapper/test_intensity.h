// The intensity rule of ext_palmapper written from its documentation, for
// the module's test suite and its fuzz target: an oracle that shares no code
// with the module.
#ifndef TINTORA_MODULES_EXT_PALMAPPER_TEST_INTENSITY_H
#define TINTORA_MODULES_EXT_PALMAPPER_TEST_INTENSITY_H

#include <cmath>
#include <cstdint>

// The exact value q * 2^-scale rounded to a double's 53 significant bits,
// ties to even, as a multiple of 2^-scale again. Needs q < 2^63 and no
// underflow (the values here are at least 2^-10).
inline std::uint64_t to_double_bits(std::uint64_t q) {
  const int width = 64 - __builtin_clzll(q | 1);
  if (width <= 53) return q;
  const std::uint64_t unit = std::uint64_t{1} << (width - 53);
  const std::uint64_t rest = q & (unit - 1), half = unit >> 1;
  q -= rest;
  if (rest > half || (rest == half && (q & unit) != 0)) q += unit;
  return q;
}

// The documented intensity FLOOR(255*v + 0.5), with the product and the sum
// each rounded to a double as the host evaluates the expression, computed
// in integers from v's bits: v = m * 2^-scale exactly. Exact rounding of
// 255*v would differ, e.g. at v = 0.3, whose double is a little below 0.3
// while 255*v rounds to 76.5 and the sum to 77.
inline std::uint8_t documented_intensity(double v) {
  if (std::isnan(v) || v < 0) return 0;
  if (v > 1) return 255;
  if (v < 0x1p-10) return 0;  // 255*v + 0.5 stays below 0.75
  int exponent = 0;
  const double fraction = std::frexp(v, &exponent);  // v = fraction * 2^exponent, fraction in [0.5, 1)
  const std::uint64_t m = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  const int scale = 53 - exponent;  // 52..62
  const std::uint64_t product = to_double_bits(255 * m);
  const std::uint64_t sum = to_double_bits(product + (std::uint64_t{1} << (scale - 1)));
  return static_cast<std::uint8_t>(sum >> scale);
}

#endif  // TINTORA_MODULES_EXT_PALMAPPER_TEST_INTENSITY_H
