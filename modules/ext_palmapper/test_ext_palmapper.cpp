// ext_palmapper through the stand-in host: the colour-table conversion, the
// index rules of each class, the checks in their order, the scratch tables,
// real indexed images with their palettes, and every instruction-set variant
// of the pixel mapping against the portable one.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testkit/windows_api.h"

#include "host/standin_host.h"
#include "modules/ext_palmapper/ext_palmapper_map.h"
#include "modules/ext_palmapper/test_intensity.h"
#include "testkit/files.h"
#include "tests/support/outcome_checks.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

const standin::ModuleFile& ext_palmapper_module() {
  static standin::ModuleFile module(testkit::mex_path("ext_palmapper"));
  return module;
}

standin::CallOutcome call(const std::vector<const mxArray*>& args) {
  return standin::call_module(ext_palmapper_module(), 1, args);
}

// An M-by-N index image of an integer class from column-major values.
template <typename T>
standin::Array integer_image(std::size_t m, std::size_t n, mxClassID cls, const std::vector<T>& v) {
  standin::Array a = standin::make_numeric({m, n}, cls);
  if (!v.empty()) std::memcpy(mxGetData(a.get()), v.data(), v.size() * sizeof(T));
  return a;
}

// A P-by-3 colour map from its rows.
standin::Array colour_map(const std::vector<std::array<double, 3>>& rows) {
  return standin::make_dense(rows.size(), 3, testkit::colour_map_columns(rows));
}

// A colour map whose intensities are bytes / 255: the expected output bytes
// are then the bytes themselves.
struct BytePalette {
  std::vector<std::array<std::uint8_t, 3>> rgb;
  standin::Array map() const {
    std::vector<std::array<double, 3>> rows;
    for (const auto& c : rgb) rows.push_back({c[0] / 255.0, c[1] / 255.0, c[2] / 255.0});
    return colour_map(rows);
  }
};

BytePalette random_palette(std::size_t p, std::mt19937_64& rng) {
  BytePalette pal;
  pal.rgb.resize(p);
  for (auto& c : pal.rgb) {
    for (auto& v : c) v = static_cast<std::uint8_t>(rng());
  }
  return pal;
}

// The result's bytes after checking it is M-by-N-by-3 uint8 and that the call
// kept its scratch discipline: every block freed, in allocation order.
Bytes rgb_bytes(const standin::CallOutcome& out, std::size_t m, std::size_t n) {
  expect_clean_success(out);
  if (!out.ok) return {};
  const mxArray* rgb = out.results[0].get();
  EXPECT_EQ(mxGetClassID(rgb), mxUINT8_CLASS);
  EXPECT_EQ(standin::dimensions(rgb), (std::vector<std::size_t>{m, n, 3}));
  const auto* data = static_cast<const std::uint8_t*>(mxGetData(rgb));
  return Bytes(data, data + 3 * m * n);
}

// Expected planes from zero-based colour numbers per pixel.
Bytes expected_planes(const BytePalette& pal, const std::vector<std::size_t>& colour) {
  const std::size_t n = colour.size();
  Bytes b(3 * n);
  for (std::size_t e = 0; e < n; ++e) {
    for (int c = 0; c < 3; ++c) b[c * n + e] = pal.rgb[colour[e]][c];
  }
  return b;
}

}  // namespace

// ---- Colour table conversion -----------------------------------------------

TEST(ExtPalmapper, IntensityRule) {
  struct Case {
    double v;
    std::uint8_t byte;
  };
  const Case cases[] = {
      {0.0, 0}, {1.0, 255}, {0.5, 128}, {0.498, 127}, {-0.1, 0}, {1.2, 255}, {kNaN, 0},
      {-kInf, 0}, {kInf, 255}, {-0.0, 0},
      // v*255 + 0.5 lands exactly on an integer, or one step below it.
      {std::nextafter(0.5, 0.0), 127}, {1.5 / 255, 2}, {std::nextafter(1.5 / 255, 0.0), 1},
      {100.5 / 255, 101}, {std::nextafter(100.5 / 255, 0.0), 100},
      // The double nearest 0.3 lies below it, so 255*v is just under 76.5,
      // but the product rounds to 76.5 and the sum to 77.
      {0.3, 77},
  };
  // Red holds the case, green and blue a fixed pattern, so swapped or shifted
  // channels show; pixel i shows colour i + 1.
  std::vector<std::array<double, 3>> rows;
  std::vector<double> x;
  for (const Case& c : cases) {
    rows.push_back({c.v, 1.0, 0.25});
    x.push_back(static_cast<double>(x.size() + 1));
  }
  standin::Array map = colour_map(rows);
  standin::Array image = standin::make_dense(1, x.size(), x);
  const Bytes got = rgb_bytes(call({image.get(), map.get()}), 1, x.size());
  ASSERT_EQ(got.size(), 3 * x.size());
  for (std::size_t i = 0; i < x.size(); ++i) {
    EXPECT_EQ(got[i], cases[i].byte) << "intensity " << cases[i].v;
    EXPECT_EQ(got[x.size() + i], 255);
    EXPECT_EQ(got[2 * x.size() + i], 64);  // 0.25*255 + 0.5 = 64.25
  }
}

// ---- Index rules -----------------------------------------------------------

TEST(ExtPalmapper, DoubleIndexRules) {
  struct Case {
    double x;
    std::size_t p;       // colours in the map
    std::size_t colour;  // one-based colour expected
  };
  const Case cases[] = {
      {0.0, 5, 1},  {-2.0, 5, 1},  {-kInf, 5, 1}, {kNaN, 5, 1},   {0.99, 5, 1},  {1.0, 5, 1},
      {1.49, 5, 1}, {1.5, 5, 2},   {2.49, 5, 2},  {2.5, 5, 3},    {4.5, 5, 5},   {5.0, 5, 5},
      {5.4, 5, 5},  {6.0, 5, 5},   {1e300, 5, 5}, {kInf, 5, 5},   {2.5, 2, 2},   {2.49, 2, 2},
      {1.5, 2, 2},  {7.0, 1, 1},   {kNaN, 1, 1},  {std::nextafter(2.5, 0.0), 5, 2},
  };
  std::mt19937_64 rng(11);
  for (const Case& c : cases) {
    const BytePalette pal = random_palette(c.p, rng);
    standin::Array map = pal.map();
    standin::Array image = standin::make_dense(1, 1, {c.x});
    const Bytes got = rgb_bytes(call({image.get(), map.get()}), 1, 1);
    EXPECT_EQ(got, expected_planes(pal, {c.colour - 1})) << "x = " << c.x << ", P = " << c.p;
  }
}

TEST(ExtPalmapper, IntegerIndexRules) {
  struct Case {
    mxClassID cls;
    std::uint32_t k;
    std::size_t p;
    std::size_t colour;  // zero-based colour expected
  };
  const Case cases[] = {
      {mxUINT8_CLASS, 0, 6, 0},        {mxUINT8_CLASS, 5, 6, 5},       {mxUINT8_CLASS, 6, 6, 5},
      {mxUINT8_CLASS, 255, 6, 5},      {mxUINT8_CLASS, 255, 256, 255}, {mxUINT8_CLASS, 255, 300, 255},
      {mxUINT8_CLASS, 9, 1, 0},        {mxUINT16_CLASS, 0, 6, 0},      {mxUINT16_CLASS, 5, 6, 5},
      {mxUINT16_CLASS, 6, 6, 5},       {mxUINT16_CLASS, 65535, 6, 5},  {mxUINT16_CLASS, 299, 300, 299},
      {mxUINT16_CLASS, 300, 300, 299}, {mxUINT16_CLASS, 65535, 70000, 65535}, {mxUINT16_CLASS, 4, 1, 0},
  };
  std::mt19937_64 rng(12);
  for (const Case& c : cases) {
    const BytePalette pal = random_palette(c.p, rng);
    standin::Array map = pal.map();
    standin::Array image =
        c.cls == mxUINT8_CLASS
            ? integer_image<std::uint8_t>(1, 1, c.cls, {static_cast<std::uint8_t>(c.k)})
            : integer_image<std::uint16_t>(1, 1, c.cls, {static_cast<std::uint16_t>(c.k)});
    const Bytes got = rgb_bytes(call({image.get(), map.get()}), 1, 1);
    EXPECT_EQ(got, expected_planes(pal, {c.colour})) << "k = " << c.k << ", P = " << c.p;
  }
}

TEST(ExtPalmapper, EmptyImageGivesEmptyPlanes) {
  standin::Array map = colour_map({{0.1, 0.2, 0.3}});
  for (const auto& dims : std::vector<std::pair<std::size_t, std::size_t>>{{0, 0}, {0, 4}, {3, 0}}) {
    standin::Array d = standin::make_dense(dims.first, dims.second, {});
    standin::Array u8 = integer_image<std::uint8_t>(dims.first, dims.second, mxUINT8_CLASS, {});
    for (const mxArray* x : {d.get(), u8.get()}) {
      const Bytes got = rgb_bytes(call({x, map.get()}), dims.first, dims.second);
      EXPECT_TRUE(got.empty());
    }
  }
}

// ---- Whole images against an oracle ---------------------------------------

// Random images of each class over colour maps of many sizes, odd shapes.
TEST(ExtPalmapper, RandomImagesMatchOracle) {
  std::mt19937_64 rng(13);
  const double specials[] = {kNaN, -kInf, kInf, 0.0, -1.0, 0.5};
  for (std::size_t p : {1, 2, 16, 17, 64, 65, 200, 256, 257, 1000, 65536}) {
    const BytePalette pal = random_palette(p, rng);
    standin::Array map = pal.map();
    const std::size_t m = 37, n = 29 + p % 7, count = m * n;
    std::vector<double> xd(count);
    std::vector<std::uint8_t> x8(count);
    std::vector<std::uint16_t> x16(count);
    std::vector<std::size_t> cd(count), c8(count), c16(count);
    for (std::size_t e = 0; e < count; ++e) {
      // Doubles: mostly in [0, P + 2) with fractions, some specials.
      if (rng() % 10 == 0) {
        xd[e] = specials[rng() % 6];
      } else {
        xd[e] = std::uniform_real_distribution<double>(0.0, p + 2.0)(rng);
      }
      const double v = xd[e];
      cd[e] = (std::isnan(v) || v < 1) ? 0 : v > p ? p - 1 : static_cast<std::size_t>(std::llround(v)) - 1;
      x8[e] = static_cast<std::uint8_t>(rng());
      c8[e] = std::min<std::size_t>(x8[e], p - 1);
      x16[e] = static_cast<std::uint16_t>(rng() % 3 == 0 ? rng() : rng() % (p + 3));
      c16[e] = std::min<std::size_t>(x16[e], p - 1);
    }
    standin::Array ad = standin::make_dense(m, n, xd);
    standin::Array a8 = integer_image(m, n, mxUINT8_CLASS, x8);
    standin::Array a16 = integer_image(m, n, mxUINT16_CLASS, x16);
    EXPECT_EQ(rgb_bytes(call({ad.get(), map.get()}), m, n), expected_planes(pal, cd)) << "double, P = " << p;
    EXPECT_EQ(rgb_bytes(call({a8.get(), map.get()}), m, n), expected_planes(pal, c8)) << "uint8, P = " << p;
    EXPECT_EQ(rgb_bytes(call({a16.get(), map.get()}), m, n), expected_planes(pal, c16)) << "uint16, P = " << p;
  }
}

namespace {

struct IndexedImage {
  std::size_t rows = 0, cols = 0;
  std::vector<std::uint8_t> index;  // column-major, zero-based
  BytePalette palette;
};

// NAME.index.pgm (binary, row-major) and NAME.palette.csv (r,g,b bytes).
IndexedImage read_indexed_image(const std::string& name) {
  IndexedImage img;
  std::ifstream pgm(testkit::native_path(testkit::testdata_path("images/" + name + ".index.pgm")), std::ios::binary);
  std::string magic;
  int maxval = 0;
  pgm >> magic >> img.cols >> img.rows >> maxval;
  pgm.get();
  EXPECT_EQ(magic, "P5");
  std::vector<std::uint8_t> row_major(img.rows * img.cols);
  pgm.read(reinterpret_cast<char*>(row_major.data()), static_cast<std::streamsize>(row_major.size()));
  EXPECT_TRUE(pgm.good()) << name;
  img.index.resize(row_major.size());
  for (std::size_t i = 0; i < img.rows; ++i) {
    for (std::size_t j = 0; j < img.cols; ++j) img.index[j * img.rows + i] = row_major[i * img.cols + j];
  }
  // The palette file holds bytes, one colour a line.
  for (const auto& c : testkit::read_colour_map(testkit::testdata_path("images/" + name + ".palette.csv"))) {
    img.palette.rgb.push_back(
        {static_cast<std::uint8_t>(c[0]), static_cast<std::uint8_t>(c[1]), static_cast<std::uint8_t>(c[2])});
  }
  return img;
}

}  // namespace

// The reference RGB of a real indexed image is its palette entry; the same
// image as uint8, uint16 and one-based double indices.
TEST(ExtPalmapper, RealIndexedImagesMatchTheirPalettes) {
  for (const char* name : {"octave_default_img", "smile", "objects", "PyBanner048"}) {
    const IndexedImage img = read_indexed_image(name);
    ASSERT_FALSE(img.index.empty()) << name;
    ASSERT_FALSE(img.palette.rgb.empty()) << name;
    std::vector<std::size_t> colour(img.index.begin(), img.index.end());
    const Bytes expected = expected_planes(img.palette, colour);
    standin::Array map = img.palette.map();
    std::vector<std::uint16_t> wide(img.index.begin(), img.index.end());
    std::vector<double> one_based(img.index.begin(), img.index.end());
    for (double& v : one_based) v += 1;
    standin::Array x8 = integer_image(img.rows, img.cols, mxUINT8_CLASS, img.index);
    standin::Array x16 = integer_image(img.rows, img.cols, mxUINT16_CLASS, wide);
    standin::Array xd = standin::make_dense(img.rows, img.cols, one_based);
    for (const mxArray* x : {x8.get(), x16.get(), xd.get()}) {
      EXPECT_EQ(rgb_bytes(call({x, map.get()}), img.rows, img.cols), expected) << name;
    }
  }
}

// Published colour maps (arbitrary doubles in [0, 1], sizes 6 to 510) over a
// real image's indices spread across the map.
TEST(ExtPalmapper, PublishedColourMapsFollowTheIntensityRule) {
  const IndexedImage img = read_indexed_image("objects");
  for (const char* file : {"mpl_viridis.csv", "mpl_twilight.csv", "octave_jet_10.csv",
                           "octave_lines_7.csv", "octave_prism_6.csv", "octave_cubehelix_256.csv"}) {
    const auto rows = testkit::read_colour_map(testkit::testdata_path(std::string("colormaps/") + file));
    ASSERT_FALSE(rows.empty()) << file;
    const std::size_t p = rows.size(), count = img.index.size();
    std::vector<double> x(count);
    for (std::size_t e = 0; e < count; ++e) x[e] = static_cast<double>((img.index[e] * 131 + e) % (p + 2));
    Bytes expected(3 * count);
    for (std::size_t e = 0; e < count; ++e) {
      const std::size_t c = x[e] < 1 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(x[e]), p) - 1;
      for (int ch = 0; ch < 3; ++ch) expected[ch * count + e] = documented_intensity(rows[c][ch]);
    }
    standin::Array map = colour_map(rows);
    standin::Array image = standin::make_dense(img.rows, img.cols, x);
    EXPECT_EQ(rgb_bytes(call({image.get(), map.get()}), img.rows, img.cols), expected) << file;
  }
}

// ---- Checks ------------------------------------------------------------------

TEST(ExtPalmapper, ChecksInOrderOfPrecedence) {
  const std::string id = "Tintora:palmapper:";
  standin::Array good_x = integer_image<std::uint8_t>(2, 2, mxUINT8_CLASS, {0, 1, 2, 3});
  standin::Array good_map = colour_map({{0, 0, 0}, {1, 1, 1}});
  standin::Array single_x = standin::make_numeric({2, 2}, mxSINGLE_CLASS);
  standin::Array int32_x = standin::make_numeric({2, 2}, mxINT32_CLASS);
  standin::Array char_x = standin::make_char("ab");
  standin::Array logical_sparse_x = standin::make_sparse(2, 2, 1, false, mxLOGICAL_CLASS);
  standin::Array cube_x = standin::make_numeric({2, 2, 2}, mxUINT8_CLASS);
  standin::Array sparse_x = standin::make_sparse(2, 2, 1);
  standin::Array map_4 = standin::make_dense(2, 4, std::vector<double>(8, 0.5));
  standin::Array map_cube = standin::make_numeric({2, 3, 2}, mxDOUBLE_CLASS);
  standin::Array single_map_4 = standin::make_numeric({2, 4}, mxSINGLE_CLASS);
  standin::Array single_map = standin::make_numeric({2, 3}, mxSINGLE_CLASS);
  standin::Array uint8_map = standin::make_numeric({2, 3}, mxUINT8_CLASS);
  standin::Array sparse_map = standin::make_sparse(2, 3, 1);
  standin::Array sparse_empty_map = standin::make_sparse(0, 3, 1);
  standin::Array empty_map = standin::make_dense(0, 3, {});
  struct Case {
    const char* what;
    std::vector<const mxArray*> args;
    const char* reason;
    const char* text;
    int results_requested = 1;
  };
  const char* const kOneOutput = "PALMAPPER expected at most one output argument.";
  const Case cases[] = {
      {"no arguments", {}, "wrongNumInputs", "PALMAPPER expected two input arguments."},
      {"one argument", {good_x.get()}, "wrongNumInputs", "PALMAPPER expected two input arguments."},
      {"three arguments", {good_x.get(), good_map.get(), good_map.get()}, "wrongNumInputs",
       "PALMAPPER expected two input arguments."},
      {"one argument, two results", {good_x.get()}, "wrongNumInputs", "PALMAPPER expected two input arguments.", 2},
      // A second result would be left undefined in the caller's variable.
      {"two results", {good_x.get(), good_map.get()}, "wrongNumOutputs", kOneOutput, 2},
      {"three results, bad X too", {single_x.get(), good_map.get()}, "wrongNumOutputs", kOneOutput, 3},
      {"single X, bad map too", {single_x.get(), map_4.get()}, "invalidInputType", "X must be uint8, uint16, or double."},
      {"int32 X", {int32_x.get(), good_map.get()}, "invalidInputType", "X must be uint8, uint16, or double."},
      {"char X", {char_x.get(), good_map.get()}, "invalidInputType", "X must be uint8, uint16, or double."},
      {"sparse logical X", {logical_sparse_x.get(), good_map.get()}, "invalidInputType",
       "X must be uint8, uint16, or double."},
      {"3-D X, bad map too", {cube_x.get(), map_4.get()}, "inputNot2D", "X must be two-dimensional."},
      {"sparse X, bad map too", {sparse_x.get(), map_4.get()}, "sparseInput", "X must not be sparse."},
      {"P-by-4 single map", {good_x.get(), single_map_4.get()}, "invalidMapSize", "CMAP must be a P-by-3 matrix."},
      {"P-by-4 map", {good_x.get(), map_4.get()}, "invalidMapSize", "CMAP must be a P-by-3 matrix."},
      {"3-D map", {good_x.get(), map_cube.get()}, "invalidMapSize", "CMAP must be a P-by-3 matrix."},
      {"single map", {good_x.get(), single_map.get()}, "invalidMapType", "CMAP must be double."},
      {"uint8 map", {good_x.get(), uint8_map.get()}, "invalidMapType", "CMAP must be double."},
      {"sparse map", {good_x.get(), sparse_map.get()}, "sparseMap", "CMAP must not be sparse."},
      {"sparse 0-by-3 map", {good_x.get(), sparse_empty_map.get()}, "sparseMap", "CMAP must not be sparse."},
      {"0-by-3 map", {good_x.get(), empty_map.get()}, "emptyMap", "CMAP must have at least one row."},
  };
  for (const Case& c : cases) {
    const standin::CallOutcome out = standin::call_module(ext_palmapper_module(), c.results_requested, c.args);
    EXPECT_FALSE(out.ok) << c.what;
    EXPECT_EQ(out.error_id, id + c.reason) << c.what;
    EXPECT_EQ(out.error_message, c.text) << c.what;
    // Checks come before anything is created or allocated.
    EXPECT_EQ(out.scratch_blocks, 0u) << c.what;
    EXPECT_EQ(out.stray_arrays, 0u) << c.what;
  }
}

TEST(ExtPalmapper, FillsSlotZeroForNoneOrOneResult) {
  standin::Array x = standin::make_dense(1, 2, {1, 2});
  standin::Array map = colour_map({{1, 0, 0}, {0, 0, 1}});
  for (int nlhs : {0, 1}) {
    const standin::CallOutcome out = standin::call_module(ext_palmapper_module(), nlhs, {x.get(), map.get()});
    EXPECT_EQ(rgb_bytes(out, 1, 2), (Bytes{255, 0, 0, 0, 0, 255})) << nlhs << " results requested";
  }
}

// ---- Instruction-set variants --------------------------------------------

// Each variant this machine runs gives the portable variant's bytes: every
// lookup path (shuffles for P <= 64, packed table up to 256, wide tables
// beyond), odd lengths for the vector tails, planes at odd addresses.
TEST(ExtPalmapperVariants, AgreeWithPortableOnEveryPath) {
  using ext_palmapper::IndexKind;
  std::mt19937_64 rng(14);
  const double specials[] = {kNaN, -kInf, kInf, 0.0, -0.0, -3.0, 0.5, 1.0};
  int compared = 0;
  for (ext_palmapper::MapVariant v : ext_palmapper::kAllVariants) {
    if (v == ext_palmapper::MapVariant::portable || !ext_palmapper::variant_supported(v)) continue;
    for (std::int64_t p : {1, 2, 15, 16, 17, 33, 48, 63, 64, 65, 100, 255, 256, 257, 1000, 65535, 65536, 70000}) {
      Bytes red(p), green(p), blue(p);
      for (std::int64_t i = 0; i < p; ++i) {
        red[i] = static_cast<std::uint8_t>(rng());
        green[i] = static_cast<std::uint8_t>(rng());
        blue[i] = static_cast<std::uint8_t>(rng());
      }
      const ext_palmapper::ChannelTables t = {red.data(), green.data(), blue.data(), p};
      for (std::int64_t n : {0, 1, 5, 31, 33, 67, 1023, 1025, 2 * 1024 + 45}) {
        std::vector<double> xd(n);
        std::vector<std::uint8_t> x8(n);
        std::vector<std::uint16_t> x16(n);
        for (std::int64_t e = 0; e < n; ++e) {
          const std::uint64_t r = rng();
          if (r % 8 == 0) {
            xd[e] = specials[(r >> 8) % 8];
          } else if (r % 8 == 1) {  // exactly halfway, or one step either side of it
            const double half = static_cast<double>((r >> 8) % (p + 2)) + 0.5;
            xd[e] = (r >> 4) % 3 == 0 ? half : std::nextafter(half, (r >> 4) % 3 == 1 ? 0.0 : 1e9);
          } else {
            xd[e] = std::uniform_real_distribution<double>(-1.0, p + 3.0)(rng);
          }
          x8[e] = static_cast<std::uint8_t>(r >> 16);
          x16[e] = static_cast<std::uint16_t>(r % 4 == 0 ? r >> 24 : (r >> 24) % (p + 3));
        }
        const std::pair<IndexKind, const void*> inputs[] = {
            {IndexKind::float64, xd.data()}, {IndexKind::uint8, x8.data()}, {IndexKind::uint16, x16.data()}};
        for (const auto& [kind, x] : inputs) {
          Bytes want(3 * n + 3), got(3 * n + 3);
          // Planes start at odd offsets, so no store is aligned by luck.
          const ext_palmapper::RgbPlanes pw = {want.data() + 1, want.data() + 1 + n, want.data() + 1 + 2 * n};
          const ext_palmapper::RgbPlanes pg = {got.data() + 1, got.data() + 1 + n, got.data() + 1 + 2 * n};
          ext_palmapper::map_pixels(ext_palmapper::MapVariant::portable, kind, x, n, t, pw);
          ext_palmapper::map_pixels(v, kind, x, n, t, pg);
          ASSERT_EQ(got, want) << ext_palmapper::variant_name(v) << ", kind " << static_cast<int>(kind)
                               << ", P = " << p << ", n = " << n;
          ++compared;
        }
      }
    }
  }
  if (compared == 0) GTEST_SKIP() << "this machine runs only the portable variant";
}

#ifdef _WIN32
// The dispatch asks the processor (cpuid, and xgetbv for the saved register
// state); Windows keeps its own record of what the processor and the system
// support. Where Windows reports AVX2, the AVX2 variant must be the one taken.
TEST(ExtPalmapperVariants, Avx2TakenWhereWindowsReportsIt) {
  const bool windows_avx2 = IsProcessorFeaturePresent(PF_AVX2_INSTRUCTIONS_AVAILABLE) != 0;
  EXPECT_EQ(ext_palmapper::variant_supported(ext_palmapper::MapVariant::avx2), windows_avx2);
  EXPECT_EQ(ext_palmapper::fastest_variant() == ext_palmapper::MapVariant::avx2, windows_avx2);
}
#endif
