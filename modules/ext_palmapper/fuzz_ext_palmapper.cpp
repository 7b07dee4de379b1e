// Fuzz target: RGB = ext_palmapper(X, CMAP). A nearly valid call is an M-by-N
// double, uint8 or uint16 index image, with indices around 1..P (some out of
// range, fractional or NaN), and a P-by-3 double colour table with
// intensities around [0, 1]. A success must give the uint8 M-by-N-by-3 image
// the indexing rules define, pixel for pixel.
#include <cmath>
#include <cstring>

#include "fuzz/fuzz_target.h"

namespace {
using namespace fuzzargs;

standin::Array index_image(ByteSource& src, std::size_t p) {
  const std::size_t m = small_size(src, 10), n = small_size(src, 10);
  const mxClassID classes[] = {mxDOUBLE_CLASS, mxUINT8_CLASS, mxUINT16_CLASS};
  const mxClassID id = classes[src.below(3)];
  standin::Array x = dense_array(src, {m, n}, id);
  const std::size_t count = mxGetNumberOfElements(x.get());
  void* data = mxGetData(x.get());
  for (std::size_t e = 0; e < count; ++e) {
    if (src.one_in(6)) continue;  // keep the raw value from dense_array
    const std::size_t index = src.below(p + 3);
    if (id == mxDOUBLE_CLASS) {
      static_cast<double*>(data)[e] = src.one_in(4) ? static_cast<double>(index) + (src.byte() - 128) / 256.0
                                                     : static_cast<double>(index);
    } else if (id == mxUINT8_CLASS) {
      static_cast<std::uint8_t*>(data)[e] = static_cast<std::uint8_t>(index);
    } else {
      static_cast<std::uint16_t*>(data)[e] = static_cast<std::uint16_t>(index);
    }
  }
  return x;
}

standin::Array colour_table(ByteSource& src, std::size_t p) {
  standin::Array cmap = dense_array(src, {p, 3}, mxDOUBLE_CLASS);
  double* v = mxGetPr(cmap.get());
  for (std::size_t e = 0; e < mxGetNumberOfElements(cmap.get()); ++e) {
    if (!src.one_in(8)) v[e] = (static_cast<double>(src.byte()) - 12.0) / 230.0;
  }
  return cmap;
}

Call build(ByteSource& src) {
  Call call;
  call.nlhs = requested_results(src);
  std::size_t p = 1 + small_size(src, 6);
  if (src.one_in(8)) p = 250 + src.below(20);
  call.args.push_back(index_image(src, p));
  call.args.push_back(colour_table(src, p));
  return call;
}

// The exact value q * 2^-scale rounded to a double's 53 significant bits,
// ties to even, as a multiple of 2^-scale again. Needs q < 2^63 and no
// underflow (the values here are at least 2^-10).
std::uint64_t to_double_bits(std::uint64_t q) {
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
std::uint8_t documented_intensity(double v) {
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

// One-based colour of element e.
std::size_t colour_of(const mxArray* x, std::size_t e, std::size_t p) {
  const void* data = mxGetData(x);
  if (mxGetClassID(x) == mxDOUBLE_CLASS) {
    const double v = static_cast<const double*>(data)[e];
    if (std::isnan(v) || v < 1) return 1;
    if (v > static_cast<double>(p)) return p;
    return static_cast<std::size_t>(std::floor(v + 0.5));
  }
  const std::size_t k = mxGetClassID(x) == mxUINT8_CLASS ? static_cast<const std::uint8_t*>(data)[e]
                                                          : static_cast<const std::uint16_t*>(data)[e];
  return k < p ? k + 1 : p;
}

void check(const Call& call, const standin::CallOutcome& out) {
  if (call.args.size() != 2) fail("succeeded without exactly two arguments", call, out);
  if (call.nlhs > 1) fail("succeeded with more than one requested result", call, out);
  const mxArray* x = call.args[0].get();
  const mxArray* cmap = call.args[1].get();
  const mxArray* rgb = out.results[0].get();
  const mxClassID id = mxGetClassID(x);
  if (mxIsSparse(x) || mxGetNumberOfDimensions_730(x) != 2 ||
      (id != mxDOUBLE_CLASS && id != mxUINT8_CLASS && id != mxUINT16_CLASS)) {
    fail("accepted an X that is not a dense 2-D double, uint8 or uint16 array", call, out);
  }
  if (mxIsSparse(cmap) || mxGetClassID(cmap) != mxDOUBLE_CLASS || mxGetNumberOfDimensions_730(cmap) != 2 ||
      mxGetN(cmap) != 3 || mxGetM(cmap) == 0) {
    fail("accepted a CMAP that is not a dense P-by-3 double array", call, out);
  }
  const std::size_t m = mxGetM(x), n = mxGetN(x), p = mxGetM(cmap);
  if (rgb == nullptr || mxIsSparse(rgb) || mxGetClassID(rgb) != mxUINT8_CLASS || mxIsComplex(rgb) ||
      standin::dimensions(rgb) != std::vector<std::size_t>{m, n, 3}) {
    fail("RGB is not a real uint8 M-by-N-by-3 array", call, out);
  }
  const double* map = mxGetPr(cmap);
  const auto* bytes = static_cast<const std::uint8_t*>(mxGetData(rgb));
  const std::size_t count = m * n;
  for (std::size_t e = 0; e < count; ++e) {
    const std::size_t colour = colour_of(x, e, p) - 1;
    for (std::size_t plane = 0; plane < 3; ++plane) {
      if (bytes[plane * count + e] != documented_intensity(map[plane * p + colour])) fail("a pixel has the wrong colour", call, out);
    }
  }
}

}  // namespace

const fuzzargs::FuzzTarget fuzzargs::kFuzzTarget = {build, check, {}};
