// ext_palmapper's benchmark cases: whole calls on random index images of
// each class, beside the copy bounds, the read of X, the mapping alone and a
// plain one-pass loop.
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_matrices.h"
#include "bench/module_bench.h"
#include "modules/ext_palmapper/ext_palmapper_map.h"

namespace {

struct Image {
  standin::Array x, map;
};

Image make_image(std::size_t side, mxClassID cls, std::size_t colours) {
  std::mt19937_64 rng(13);
  Image im;
  im.x = standin::make_numeric({side, side}, cls);
  const std::size_t count = side * side;
  void* data = mxGetData(im.x.get());
  std::uniform_int_distribution<std::uint64_t> index(0, colours - 1);
  for (std::size_t e = 0; e < count; ++e) {
    const std::uint64_t k = index(rng);
    if (cls == mxDOUBLE_CLASS) static_cast<double*>(data)[e] = static_cast<double>(k + 1);
    if (cls == mxUINT8_CLASS) static_cast<std::uint8_t*>(data)[e] = static_cast<std::uint8_t>(k);
    if (cls == mxUINT16_CLASS) static_cast<std::uint16_t*>(data)[e] = static_cast<std::uint16_t>(k);
  }
  im.map = standin::make_dense(colours, 3, bench::random_vector(3 * colours, 14));
  double* m = mxGetPr(im.map.get());
  for (std::size_t e = 0; e < 3 * colours; ++e) m[e] = std::fabs(m[e]);
  return im;
}

// The plain one-pass loop: per pixel, one clamp and three table look-ups.
void one_pass(const Image& im, const std::uint8_t* red, const std::uint8_t* green, const std::uint8_t* blue,
              std::int64_t colours, std::uint8_t* out) {
  const std::size_t count = mxGetNumberOfElements(im.x.get());
  const double* x = mxGetPr(im.x.get());
  for (std::size_t e = 0; e < count; ++e) {
    std::int64_t i = 1;
    if (x[e] > static_cast<double>(colours)) {
      i = colours;
    } else if (x[e] >= 1) {
      i = static_cast<std::int64_t>(std::floor(x[e] + 0.5));
    }
    out[e] = red[i - 1];
    out[count + e] = green[i - 1];
    out[2 * count + e] = blue[i - 1];
  }
}

void cases() {
  struct Kind {
    const char* name;
    mxClassID cls;
    std::size_t bytes;
  };
  const Kind kinds[] = {{"double", mxDOUBLE_CLASS, 8}, {"uint8", mxUINT8_CLASS, 1}, {"uint16", mxUINT16_CLASS, 2}};
  for (const Kind& kind : kinds) {
    for (std::size_t side : {2000, 4000, 8000}) {
      const std::string tag = std::string(kind.name) + "_" + std::to_string(side) + "^2_P256";
      const mxClassID cls = kind.cls;
      benchmark::RegisterBenchmark(("ext_palmapper/" + tag + "/module").c_str(), [tag, side, cls](benchmark::State& state) {
        Image& im = bench::kept<Image>(tag, [&] { return make_image(side, cls, 256); });
        bench::time_module(state, "ext_palmapper", 1, {im.x.get(), im.map.get()});
      });
      // Copy bound: X read once and three bytes per pixel written, at memcpy
      // speed counting both directions, is a memcpy of half those bytes.
      bench::register_copy_bound("ext_palmapper/" + tag + "/copy_bound", side * side * (kind.bytes + 3) / 2);
      bench::register_result_creation("ext_palmapper/" + tag + "/result_creation", [side] {
        const mwSize dims[3] = {side, side, 3};
        return mxCreateNumericArray_730(3, dims, mxUINT8_CLASS, mxREAL);
      });
      // The result's 3*M*N bytes copied from the image's data, repeated where
      // the image holds fewer (uint8 and uint16).
      const std::size_t index_bytes = kind.bytes;
      bench::register_fresh_copy(
          "ext_palmapper/" + tag,
          [side] {
            const mwSize dims[3] = {side, side, 3};
            return mxCreateNumericArray_730(3, dims, mxUINT8_CLASS, mxREAL);
          },
          [tag, side, cls, index_bytes](mxArray* result) {
            Image& im = bench::kept<Image>(tag, [&] { return make_image(side, cls, 256); });
            return bench::repeated_source(mxGetData(result), 3 * side * side, mxGetData(im.x.get()),
                                          index_bytes * side * side);
          });
      // X read once, alone: what the module must read beyond the bound's copy.
      benchmark::RegisterBenchmark(("ext_palmapper/" + tag + "/read_image").c_str(),
                                   [tag, side, cls, index_bytes](benchmark::State& state) {
                                     Image& im = bench::kept<Image>(tag, [&] { return make_image(side, cls, 256); });
                                     for (auto _ : state) {
                                       benchmark::DoNotOptimize(
                                           bench::stream_read(mxGetData(im.x.get()), index_bytes * side * side));
                                     }
                                   });
      // The mapping alone, into warm planes: what the module costs beyond the
      // host's result creation (which zero-fills the planes first).
      benchmark::RegisterBenchmark(("ext_palmapper/" + tag + "/kernel").c_str(), [tag, side, cls](benchmark::State& state) {
        Image& im = bench::kept<Image>(tag, [&] { return make_image(side, cls, 256); });
        const std::int64_t n = static_cast<std::int64_t>(side * side);
        std::vector<std::uint8_t> table(256), out(3 * n, 0);
        for (int c = 0; c < 256; ++c) table[c] = static_cast<std::uint8_t>(c);
        const ext_palmapper::ChannelTables tables = {table.data(), table.data(), table.data(), 256};
        const ext_palmapper::RgbPlanes planes = {out.data(), out.data() + n, out.data() + 2 * n};
        const ext_palmapper::IndexKind kind = cls == mxDOUBLE_CLASS  ? ext_palmapper::IndexKind::float64
                                       : cls == mxUINT8_CLASS ? ext_palmapper::IndexKind::uint8
                                                              : ext_palmapper::IndexKind::uint16;
        for (auto _ : state) {
          ext_palmapper::map_pixels(ext_palmapper::fastest_variant(), kind, mxGetData(im.x.get()), n, tables, planes);
          benchmark::ClobberMemory();
        }
      });
      if (cls == mxDOUBLE_CLASS) {
        benchmark::RegisterBenchmark(("ext_palmapper/" + tag + "/one_pass_loop").c_str(), [tag, side](benchmark::State& state) {
          Image& im = bench::kept<Image>(tag, [&] { return make_image(side, mxDOUBLE_CLASS, 256); });
          std::vector<std::uint8_t> red(256), green(256), blue(256), out(3 * side * side, 0);
          for (int c = 0; c < 256; ++c) red[c] = green[c] = blue[c] = static_cast<std::uint8_t>(c);
          for (auto _ : state) {
            one_pass(im, red.data(), green.data(), blue.data(), 256, out.data());
            benchmark::ClobberMemory();
          }
        });
      }
    }
  }
  // Other table sizes on one image size.
  for (std::size_t colours : {2, 16, 4096, 65536}) {
    const std::string tag = "uint16_4000^2_P" + std::to_string(colours);
    benchmark::RegisterBenchmark(("ext_palmapper/" + tag + "/module").c_str(), [tag, colours](benchmark::State& state) {
      Image& im = bench::kept<Image>(tag, [&] { return make_image(4000, mxUINT16_CLASS, colours); });
      bench::time_module(state, "ext_palmapper", 1, {im.x.get(), im.map.get()});
    });
    bench::register_copy_bound("ext_palmapper/" + tag + "/copy_bound", 4000 * 4000 * 5 / 2);
  }
}

const bench::BenchRegistration kCases("ext_palmapper", cases);

}  // namespace
