// Whole module calls through the stand-in host (argument checks, result
// creation, compute; the argument snapshot of the test harness is off), each
// beside the bound or the alternative its speed is judged against, measured
// in the same run: each module's cases (modules/<name>/bench_<name>.cpp, see
// bench/module_bench.h) in the order of the module list, then the cost of
// fresh pages. scripts/bench.sh turns the medians into ratios.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench/bench_common.h"
#include "bench/module_bench.h"
#include "tintora_modules.h"

namespace {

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
  for (const TintoraModule& m : kTintoraModules) {
    const auto cases = bench::module_cases().find(m.name);
    if (cases == bench::module_cases().end()) {
      std::fprintf(stderr, "bench_modules: %s has no cases (modules/%s/bench_%s.cpp)\n", m.name, m.name, m.name);
      continue;
    }
    cases->second();
  }
  register_fresh_pages();
}

}  // namespace

int main(int argc, char** argv) { return bench::run_benchmarks(argc, argv, register_all); }
