// ext_palmapper on an image of more than 2^30 pixels (about 4.3 GB of memory
// in all): the green and blue planes start past 2^30 and 2^31 bytes, where
// 32-bit offsets would wrap.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "host/standin_host.h"
#include "testkit/files.h"
#include "tests/support/outcome_checks.h"

namespace {

// A pixel's index, from its position alone, so any sample can be checked.
std::uint8_t index_at(std::uint64_t e) {
  return static_cast<std::uint8_t>((e * 0x9E3779B97F4A7C15ull) >> 56);
}

}  // namespace

TEST(ExtPalmapperLarge, ImageBeyondTwoToTheThirtyPixels) {
  const std::size_t m = 32771, n = 32771;  // 1 073 938 441 pixels > 2^30
  const std::size_t pixels = m * n;
  ASSERT_GT(pixels, std::size_t{1} << 30);

  standin::Array x = standin::make_numeric({m, n}, mxUINT8_CLASS);
  auto* idx = static_cast<std::uint8_t*>(mxGetData(x.get()));
  for (std::size_t e = 0; e < pixels; ++e) idx[e] = index_at(e);

  // 200 colours, intensities p/255, so the expected bytes are the p's; uint8
  // indices 200..255 take the last colour.
  const std::size_t p = 200;
  std::mt19937_64 rng(15);
  std::vector<std::uint8_t> palette(3 * p);
  for (auto& v : palette) v = static_cast<std::uint8_t>(rng());
  std::vector<double> map(3 * p);
  for (std::size_t i = 0; i < 3 * p; ++i) map[i] = palette[i] / 255.0;
  standin::Array cmap = standin::make_dense(p, 3, map);

  standin::CallOptions options;
  options.compare_arguments = false;  // a snapshot would cost another GiB
  const standin::CallOutcome out = standin::call_module(
      standin::ModuleFile(testkit::mex_path("ext_palmapper")), 1, {x.get(), cmap.get()}, options);
  ASSERT_TRUE(out.ok) << out.error_id << ": " << out.error_message;
  const mxArray* rgb = out.results[0].get();
  ASSERT_EQ(standin::dimensions(rgb), (std::vector<std::size_t>{m, n, 3}));
  const auto* planes = static_cast<const std::uint8_t*>(mxGetData(rgb));

  // The first and last pixels, those around 2^30 and 2^31 bytes into the
  // result, and random ones; every plane of each.
  std::vector<std::size_t> samples;
  for (std::size_t e = 0; e < 4096; ++e) {
    samples.push_back(e);
    samples.push_back(pixels - 1 - e);
  }
  for (std::size_t mark : {std::size_t{1} << 30, std::size_t{1} << 31}) {
    for (std::size_t plane = 0; plane < 3; ++plane) {
      if (mark < plane * pixels || mark - plane * pixels >= pixels) continue;
      const std::size_t e = mark - plane * pixels;  // byte `mark` of the result
      for (std::size_t d = 0; d < 64 && e + d < pixels; ++d) samples.push_back(e + d);
      for (std::size_t d = 1; d <= 64 && d <= e; ++d) samples.push_back(e - d);
    }
  }
  for (int i = 0; i < 100000; ++i) samples.push_back(rng() % pixels);

  std::size_t wrong = 0;
  for (std::size_t e : samples) {
    const std::size_t colour = std::min<std::size_t>(index_at(e), p - 1);
    for (std::size_t c = 0; c < 3; ++c) {
      if (planes[c * pixels + e] != palette[c * p + colour]) {
        if (++wrong <= 10) ADD_FAILURE() << "pixel " << e << ", plane " << c;
      }
    }
  }
  EXPECT_EQ(wrong, 0u);
  expect_clean_success(out);
}
