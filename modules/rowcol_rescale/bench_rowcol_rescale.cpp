// rowcol_rescale's benchmark cases: whole calls on banded and random-row
// matrices, real and complex, beside the copy bounds and the gather of d1.
#include <string>
#include <vector>

#include "bench/bench_matrices.h"
#include "bench/module_bench.h"
#include "testkit/host_arrays.h"

namespace {

struct RescaleCase {
  standin::Array s, d1, d2;
};

RescaleCase& rescale_case(const std::string& tag, bool random, bool complex, std::size_t n) {
  return bench::kept<RescaleCase>(tag, [&] {
    const bench::Csc s = random ? bench::random_rows(n, n, 10, complex, 5) : bench::banded(n, 10, complex);
    return RescaleCase{testkit::to_host(s), testkit::column(bench::random_vector(n, 6)), testkit::column(bench::random_vector(n, 7))};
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

void cases() {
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
          bench::time_module(state, "rowcol_rescale", 1, {c.s.get(), c.d1.get(), c.d2.get()});
        });
        bench::register_copy_bound(prefix + "/memcpy", bytes);
        bench::register_result_creation(prefix + "/result_creation", [n, entries, complex] {
          return mxCreateSparse_730(n, n, entries, complex ? mxCOMPLEX : mxREAL);
        });
        bench::register_fresh_copy(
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

const bench::BenchRegistration kCases("rowcol_rescale", cases);

}  // namespace
