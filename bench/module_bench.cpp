#include "bench/module_bench.h"

#include "bench/bench_matrices.h"
#include "testkit/files.h"

namespace bench {

namespace {

const standin::ModuleFile& module_file(const std::string& name) {
  static std::map<std::string, std::unique_ptr<standin::ModuleFile>> opened;
  auto& slot = opened[name];
  if (!slot) slot = std::make_unique<standin::ModuleFile>(testkit::mex_path(name));
  return *slot;
}

}  // namespace

void time_module(benchmark::State& state, const std::string& name, int nlhs, const std::vector<const mxArray*>& args) {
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

void register_copy_bound(const std::string& name, std::size_t bytes) {
  benchmark::RegisterBenchmark(name.c_str(), [bytes](benchmark::State& state) {
    Buffers buffers(bytes);
    for (auto _ : state) {
      buffers.copy();
      benchmark::ClobberMemory();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
  });
}

void register_result_creation(const std::string& name, const std::function<mxArray*()>& create) {
  benchmark::RegisterBenchmark(name.c_str(), [create](benchmark::State& state) {
    for (auto _ : state) {
      mxArray* result = create();
      benchmark::DoNotOptimize(result);
      mxDestroyArray(result);
    }
  });
}

void register_fresh_copy(const std::string& prefix, const std::function<mxArray*()>& create,
                         const std::function<std::vector<CopyPiece>(mxArray*)>& pieces) {
  benchmark::RegisterBenchmark((prefix + "/fresh_copy").c_str(), [create, pieces](benchmark::State& state) {
    for (auto _ : state) {
      mxArray* result = create();
      copy_pieces(pieces(result));
      benchmark::ClobberMemory();
      mxDestroyArray(result);
    }
  });
}

}  // namespace bench
