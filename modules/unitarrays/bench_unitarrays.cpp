// unitarrays's benchmark cases: three results of each size beside three
// direct calls of the host's ones.
#include <string>
#include <vector>

#include "bench/module_bench.h"

namespace {

void cases() {
  for (std::size_t side : {1, 100, 1000}) {
    const std::string tag = "3_results_" + std::to_string(side) + "x" + std::to_string(side);
    benchmark::RegisterBenchmark(("unitarrays/" + tag + "/module").c_str(), [tag, side](benchmark::State& state) {
      auto& args = bench::kept<std::vector<standin::Array>>(tag, [&] {
        std::vector<standin::Array> a;
        a.push_back(standin::make_scalar(static_cast<double>(side)));
        a.push_back(standin::make_scalar(static_cast<double>(side)));
        return a;
      });
      bench::time_module(state, "unitarrays", 3, {args[0].get(), args[1].get()});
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

const bench::BenchRegistration kCases("unitarrays", cases);

}  // namespace
