// Whole module calls through the stand-in host (argument checks, result
// creation, compute; the argument snapshot of the test harness is off), each
// beside the bound or the alternative its speed is judged against, measured
// in the same run. Names are <module>/<case>/<contender>; scripts/bench.sh
// turns the medians into ratios.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "bench/bench_common.h"
#include "bench/bench_matrices.h"
#include "bench/fresh_copy.h"
#include "host/standin_host.h"
#include "kernels/sparse_kernels.h"
#include "modules/ext_palmapper/ext_palmapper_map.h"
#include "testkit/files.h"
#include "testkit/host_arrays.h"

namespace {

using bench::Csc;
using testkit::column;
using testkit::to_host;

const standin::ModuleFile& module_file(const std::string& name) {
  static std::map<std::string, std::unique_ptr<standin::ModuleFile>> opened;
  auto& slot = opened[name];
  if (!slot) slot = std::make_unique<standin::ModuleFile>(testkit::mex_path(name));
  return *slot;
}

// Calls the module once to check it answers, then times whole calls. The
// results of each call are released inside the loop, as a host releases
// what nobody keeps; with bench::keep_memory_warm their blocks are reused.
void time_module(benchmark::State& state, const std::string& name, int nlhs,
                 const std::vector<const mxArray*>& args) {
  const standin::ModuleFile& module = module_file(name);
  const standin::CallOptions unchecked{false};
  {
    standin::CallOutcome first = standin::call_module(module, nlhs, args, unchecked);
    if (!first.ok) {
      state.SkipWithError((name + ": " + first.error_id + " " + first.error_message).c_str());
      return;
    }
  }
  for (auto _ : state) {
    standin::CallOutcome outcome = standin::call_module(module, nlhs, args, unchecked);
    benchmark::DoNotOptimize(outcome.results.data());
  }
}

// Made on first use and kept, so a filtered run makes only what it needs.
template <typename T>
T& kept(const std::string& key, const std::function<T()>& make) {
  static std::map<std::string, std::unique_ptr<T>> made;
  auto& slot = made[key];
  if (!slot) slot = std::make_unique<T>(make());
  return *slot;
}

void register_copy_bound(const std::string& name, std::size_t bytes) {
  benchmark::RegisterBenchmark(name.c_str(), [bytes](benchmark::State& state) {
    bench::Buffers buffers(bytes);
    for (auto _ : state) {
      buffers.copy();
      benchmark::ClobberMemory();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
  });
}

// What the host alone spends on a result: creating it (which fills it with
// zeros) and destroying it, as every module call does before computing. The
// module figures include it; it shows how much of a bound it uses up.
void register_result_creation(const std::string& name, const std::function<mxArray*()>& create) {
  benchmark::RegisterBenchmark(name.c_str(), [create](benchmark::State& state) {
    for (auto _ : state) {
      mxArray* result = create();
      benchmark::DoNotOptimize(result);
      mxDestroyArray(result);
    }
  });
}

// The fresh-copy bound of a call whose result `create` makes: the host's
// creation of the result, the copy of `pieces(result)` into it and its
// release.
void register_fresh_copy(const std::string& prefix, const std::function<mxArray*()>& create,
                         const std::function<std::vector<bench::CopyPiece>(mxArray*)>& pieces) {
  benchmark::RegisterBenchmark((prefix + "/fresh_copy").c_str(), [create, pieces](benchmark::State& state) {
    for (auto _ : state) {
      mxArray* result = create();
      bench::copy_pieces(pieces(result));
      benchmark::ClobberMemory();
      mxDestroyArray(result);
    }
  });
}

// ---- halfstored_product and constrained_product ------------------------------

struct ProductCase {
  Csc w;
  standin::Array host_w, host_x;
  std::vector<double> y;
};

ProductCase& product_case(std::size_t side) {
  return kept<ProductCase>("product:" + std::to_string(side), [side] {
    ProductCase c;
    c.w = bench::stencil_lower(side, side, side, 7);
    c.host_w = to_host(c.w);
    c.host_x = column(bench::random_vector(c.w.n, 1));
    c.y.assign(c.w.n, 0.0);
    return c;
  });
}

// The symmetric product alone, on the same arrays the modules get.
void time_kernel(benchmark::State& state, std::size_t side) {
  ProductCase& c = product_case(side);
  const SparseView w = testkit::view_of(c.w);
  const double* x = mxGetPr(c.host_x.get());
  for (auto _ : state) {
    lower_symmetric_multiply(static_cast<std::int64_t>(c.w.n), w, x, c.y.data());
    benchmark::ClobberMemory();
  }
  state.counters["stored"] = static_cast<double>(c.w.nnz());
}

// B: n-by-k, ten entries per column on rows no other column uses, so B'B is
// diagonal and R (its square root) is too: a valid factor that makes the
// solves cheap, leaving the projections' vector work to be measured.
struct Constraint {
  standin::Array b, r;
};

Constraint& constraint(std::size_t n, std::size_t k) {
  return kept<Constraint>("constraint:" + std::to_string(n) + ":" + std::to_string(k), [n, k] {
    std::mt19937_64 rng(9);
    std::vector<std::uint64_t> rows(n);
    for (std::size_t r = 0; r < n; ++r) rows[r] = r;
    std::shuffle(rows.begin(), rows.end(), rng);
    std::uniform_real_distribution<double> value(0.5, 1.5);
    Csc b = testkit::start_csc(n, k);
    std::vector<double> diagonal(k);
    for (std::size_t j = 0; j < k; ++j) {
      std::vector<std::uint64_t> rows_of_j(rows.begin() + static_cast<std::int64_t>(10 * j),
                                           rows.begin() + static_cast<std::int64_t>(10 * j + 10));
      std::sort(rows_of_j.begin(), rows_of_j.end());
      double squares = 0.0;
      for (std::uint64_t row : rows_of_j) {
        const double v = value(rng);
        testkit::push_entry(b, row, v);
        squares += v * v;
      }
      testkit::end_column(b);
      diagonal[j] = std::sqrt(squares);
    }
    return Constraint{to_host(b), to_host(testkit::diagonal(diagonal))};
  });
}

void register_products() {
  for (std::size_t side : {52, 80, 104}) {
    const std::string tag = "stencil7_" + std::to_string(side) + "^3";
    benchmark::RegisterBenchmark(("halfstored_product/" + tag + "/module").c_str(), [side](benchmark::State& state) {
      ProductCase& c = product_case(side);
      time_module(state, "halfstored_product", 1, {c.host_x.get(), c.host_w.get()});
    });
    benchmark::RegisterBenchmark(("halfstored_product/" + tag + "/kernel").c_str(), time_kernel, side);
  }
  // k grows at the largest W; W grows at the largest k.
  const std::pair<std::size_t, std::size_t> cases[] = {{104, 100}, {104, 300}, {104, 1000}, {52, 1000}, {80, 1000}};
  for (const auto& [side_of_w, constraints] : cases) {
    // Plain copies: a lambda cannot capture structured bindings before C++20.
    const std::size_t side = side_of_w, k = constraints;
    const std::string tag = "stencil7_" + std::to_string(side) + "^3/k=" + std::to_string(k);
    benchmark::RegisterBenchmark(("constrained_product/" + tag + "/module").c_str(), [side, k](benchmark::State& state) {
      ProductCase& c = product_case(side);
      Constraint& bc = constraint(c.w.n, k);
      time_module(state, "constrained_product", 1, {c.host_x.get(), c.host_w.get(), bc.b.get(), bc.r.get()});
    });
    benchmark::RegisterBenchmark(("constrained_product/" + tag + "/kernel").c_str(), time_kernel, side);
  }
}

// ---- rowcol_rescale ------------------------------------------------------------

struct RescaleCase {
  standin::Array s, d1, d2;
};

RescaleCase& rescale_case(const std::string& tag, bool random, bool complex, std::size_t n) {
  return kept<RescaleCase>(tag, [&] {
    const Csc s = random ? bench::random_rows(n, n, 10, complex, 5) : bench::banded(n, 10, complex);
    return RescaleCase{to_host(s), column(bench::random_vector(n, 6)), column(bench::random_vector(n, 7))};
  });
}

// T's column pointers, row indices and values (and imaginary parts), copied
// from S's.
std::vector<bench::CopyPiece> sparse_pieces(mxArray* t, const mxArray* s) {
  const std::size_t n = mxGetN(s), entries = mxGetNzmax_730(s);
  std::vector<bench::CopyPiece> pieces = {{mxGetJc_730(t), mxGetJc_730(s), 8 * (n + 1)},
                                          {mxGetIr_730(t), mxGetIr_730(s), 8 * entries},
                                          {mxGetPr(t), mxGetPr(s), 8 * entries}};
  if (mxGetPi(s) != nullptr) pieces.push_back({mxGetPi(t), mxGetPi(s), 8 * entries});
  return pieces;
}

// The row factors gathered at S's row indices, nothing else: the reads the
// scaling adds to a copy, which are random for random rows.
void time_row_gather(benchmark::State& state, RescaleCase& c) {
  const mwIndex* rows = mxGetIr_730(c.s.get());
  const double* d1 = mxGetPr(c.d1.get());
  const std::size_t entries = mxGetNzmax_730(c.s.get());
  for (auto _ : state) {
    double sum[4] = {0, 0, 0, 0};  // four chains, so the adds do not limit it
    for (std::size_t p = 0; p + 4 <= entries; p += 4) {
      for (int k = 0; k < 4; ++k) sum[k] += d1[rows[p + k]];
    }
    benchmark::DoNotOptimize(sum);
  }
}

void register_rescale() {
  for (bool random : {false, true}) {
    for (bool complex : {false, true}) {
      for (std::size_t n : {500000, 1000000, 2000000}) {
        const std::string tag = std::string(random ? "random_rows" : "banded") + "_" + std::to_string(n / 1000) +
                                "k/" + (complex ? "complex" : "real");
        const std::string prefix = "rowcol_rescale/" + tag;
        const std::size_t entries = 10 * n;
        const std::size_t bytes = entries * (complex ? 24 : 16) + 8 * (n + 1);
        benchmark::RegisterBenchmark((prefix + "/module").c_str(), [tag, random, complex, n](benchmark::State& state) {
          RescaleCase& c = rescale_case(tag, random, complex, n);
          time_module(state, "rowcol_rescale", 1, {c.s.get(), c.d1.get(), c.d2.get()});
        });
        register_copy_bound(prefix + "/memcpy", bytes);
        register_result_creation(prefix + "/result_creation", [n, entries, complex] {
          return mxCreateSparse_730(n, n, entries, complex ? mxCOMPLEX : mxREAL);
        });
        register_fresh_copy(
            prefix,
            [tag, random, complex, n] {
              RescaleCase& c = rescale_case(tag, random, complex, n);
              return mxCreateSparse_730(n, n, mxGetNzmax_730(c.s.get()), complex ? mxCOMPLEX : mxREAL);
            },
            [tag, random, complex, n](mxArray* t) {
              return sparse_pieces(t, rescale_case(tag, random, complex, n).s.get());
            });
        benchmark::RegisterBenchmark((prefix + "/row_gather").c_str(), [tag, random, complex, n](benchmark::State& state) {
          time_row_gather(state, rescale_case(tag, random, complex, n));
        });
      }
    }
  }
}

// ---- ext_palmapper ------------------------------------------------------------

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

void register_ext_palmapper() {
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
        Image& im = kept<Image>(tag, [&] { return make_image(side, cls, 256); });
        time_module(state, "ext_palmapper", 1, {im.x.get(), im.map.get()});
      });
      // Copy bound: X read once and three bytes per pixel written, at memcpy
      // speed counting both directions, is a memcpy of half those bytes.
      register_copy_bound("ext_palmapper/" + tag + "/copy_bound", side * side * (kind.bytes + 3) / 2);
      register_result_creation("ext_palmapper/" + tag + "/result_creation", [side] {
        const mwSize dims[3] = {side, side, 3};
        return mxCreateNumericArray_730(3, dims, mxUINT8_CLASS, mxREAL);
      });
      // The result's 3*M*N bytes copied from the image's data, repeated where
      // the image holds fewer (uint8 and uint16).
      const std::size_t index_bytes = kind.bytes;
      register_fresh_copy(
          "ext_palmapper/" + tag,
          [side] {
            const mwSize dims[3] = {side, side, 3};
            return mxCreateNumericArray_730(3, dims, mxUINT8_CLASS, mxREAL);
          },
          [tag, side, cls, index_bytes](mxArray* result) {
            Image& im = kept<Image>(tag, [&] { return make_image(side, cls, 256); });
            return bench::repeated_source(mxGetData(result), 3 * side * side, mxGetData(im.x.get()),
                                          index_bytes * side * side);
          });
      // X read once, alone: what the module must read beyond the bound's copy.
      benchmark::RegisterBenchmark(("ext_palmapper/" + tag + "/read_image").c_str(),
                                   [tag, side, cls, index_bytes](benchmark::State& state) {
                                     Image& im = kept<Image>(tag, [&] { return make_image(side, cls, 256); });
                                     for (auto _ : state) {
                                       benchmark::DoNotOptimize(
                                           bench::stream_read(mxGetData(im.x.get()), index_bytes * side * side));
                                     }
                                   });
      // The mapping alone, into warm planes: what the module costs beyond the
      // host's result creation (which zero-fills the planes first).
      benchmark::RegisterBenchmark(("ext_palmapper/" + tag + "/kernel").c_str(), [tag, side, cls](benchmark::State& state) {
        Image& im = kept<Image>(tag, [&] { return make_image(side, cls, 256); });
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
          Image& im = kept<Image>(tag, [&] { return make_image(side, mxDOUBLE_CLASS, 256); });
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
      Image& im = kept<Image>(tag, [&] { return make_image(4000, mxUINT16_CLASS, colours); });
      time_module(state, "ext_palmapper", 1, {im.x.get(), im.map.get()});
    });
    register_copy_bound("ext_palmapper/" + tag + "/copy_bound", 4000 * 4000 * 5 / 2);
  }
}

// ---- unitarrays ------------------------------------------------------------------

void register_unitarrays() {
  for (std::size_t side : {1, 100, 1000}) {
    const std::string tag = "3_results_" + std::to_string(side) + "x" + std::to_string(side);
    benchmark::RegisterBenchmark(("unitarrays/" + tag + "/module").c_str(), [tag, side](benchmark::State& state) {
      auto& args = kept<std::vector<standin::Array>>(tag, [&] {
        std::vector<standin::Array> a;
        a.push_back(standin::make_scalar(static_cast<double>(side)));
        a.push_back(standin::make_scalar(static_cast<double>(side)));
        return a;
      });
      time_module(state, "unitarrays", 3, {args[0].get(), args[1].get()});
    });
    benchmark::RegisterBenchmark(("unitarrays/" + tag + "/ones_direct").c_str(), [tag, side](benchmark::State& state) {
      standin::Array m = standin::make_scalar(static_cast<double>(side));
      standin::Array n = standin::make_scalar(static_cast<double>(side));
      mxArray* args[2] = {m.get(), n.get()};
      // a = ones(m, n); b = ones(m, n); c = ones(m, n): all three are held
      // at once and released together afterwards, as the module call's
      // results are, so neither side reuses one warm block three times.
      for (auto _ : state) {
        mxArray* results[3] = {nullptr, nullptr, nullptr};
        for (mxArray*& result : results) standin::call_host_function("ones", 1, &result, 2, args);
        benchmark::DoNotOptimize(results);
        for (mxArray* result : results) mxDestroyArray(result);
      }
    });
  }
}

// ---- fresh pages ---------------------------------------------------------------------

// What a result on never-touched memory costs: first writes fault one page at
// a time. Not part of any module figure (keep_memory_warm avoids it).
void register_fresh_pages() {
  benchmark::RegisterBenchmark("memory/fresh_pages_64MiB/first_touch", [](benchmark::State& state) {
    double per_page = 0;
    for (auto _ : state) per_page = bench::fresh_page_cost(64u << 20);
    state.counters["us_per_page"] = per_page * 1e6;
  });
}

void register_all() {
  register_products();
  register_rescale();
  register_ext_palmapper();
  register_unitarrays();
  register_fresh_pages();
}

}  // namespace

int main(int argc, char** argv) { return bench::run_benchmarks(argc, argv, register_all); }
