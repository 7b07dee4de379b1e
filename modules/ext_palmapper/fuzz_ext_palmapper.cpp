// Fuzz target: RGB = ext_palmapper(X, CMAP). A nearly valid call is an M-by-N
// double, uint8 or uint16 index image, with indices around 1..P (some out of
// range, fractional or NaN), and a P-by-3 double colour table with
// intensities around [0, 1]. A success must give the uint8 M-by-N-by-3 image
// the indexing rules define, pixel for pixel.
#include <cmath>
#include <cstring>

#include "fuzz/fuzz_target.h"
#include "modules/ext_palmapper/test_intensity.h"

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
