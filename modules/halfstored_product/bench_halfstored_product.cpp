// halfstored_product's benchmark cases: whole calls on stencil matrices
// beside the symmetric product alone.
#include <string>

#include "bench/module_bench.h"
#include "bench/stencil_product_case.h"

namespace {

void cases() {
  for (std::size_t side : {52, 80, 104}) {
    const std::string tag = "stencil7_" + std::to_string(side) + "^3";
    benchmark::RegisterBenchmark(("halfstored_product/" + tag + "/module").c_str(), [side](benchmark::State& state) {
      bench::ProductCase& c = bench::product_case(side);
      bench::time_module(state, "halfstored_product", 1, {c.host_x.get(), c.host_w.get()});
    });
    benchmark::RegisterBenchmark(("halfstored_product/" + tag + "/kernel").c_str(), bench::time_kernel, side);
  }
}

const bench::BenchRegistration kCases("halfstored_product", cases);

}  // namespace
