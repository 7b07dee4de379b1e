// What the module benchmarks share: timing a whole module call through the
// stand-in host, the bounds a call is judged against, and the registry of
// each module's cases. Each module's folder holds bench_<name>.cpp, which
// registers the function that registers its benchmarks:
//   void cases() { ... }
//   const BenchRegistration kCases("<name>", cases);
// Names are <module>/<case>/<contender>; bench_modules runs the modules'
// cases in the order of the module list, and scripts/bench.sh turns the
// medians into ratios.
#ifndef TINTORA_BENCH_MODULE_BENCH_H
#define TINTORA_BENCH_MODULE_BENCH_H

#include <benchmark/benchmark.h>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/fresh_copy.h"
#include "host/standin_host.h"
#include "testkit/module_registry.h"

namespace bench {

using ModuleCases = void (*)();

// Module name -> the function registering its cases.
struct BenchTag;
inline std::map<std::string, ModuleCases>& module_cases() { return testkit::module_registry<BenchTag, ModuleCases>(); }
using BenchRegistration = testkit::ModuleRegistration<BenchTag, ModuleCases>;

// Calls the module once to check it answers, then times whole calls. The
// results of each call are released inside the loop, as a host releases
// what nobody keeps; with bench::keep_memory_warm their blocks are reused.
void time_module(benchmark::State& state, const std::string& name, int nlhs, const std::vector<const mxArray*>& args);

// Made on first use and kept, so a filtered run makes only what it needs.
template <typename T>
T& kept(const std::string& key, const std::function<T()>& make) {
  static std::map<std::string, std::unique_ptr<T>> made;
  auto& slot = made[key];
  if (!slot) slot = std::make_unique<T>(make());
  return *slot;
}

// A memcpy of `bytes` between two warm buffers.
void register_copy_bound(const std::string& name, std::size_t bytes);

// What the host alone spends on a result: creating it (which fills it with
// zeros) and destroying it, as every module call does before computing. The
// module figures include it; it shows how much of a bound it uses up.
void register_result_creation(const std::string& name, const std::function<mxArray*()>& create);

// The fresh-copy bound of a call whose result `create` makes: the host's
// creation of the result, the copy of `pieces(result)` into it and its
// release.
void register_fresh_copy(const std::string& prefix, const std::function<mxArray*()>& create,
                         const std::function<std::vector<CopyPiece>(mxArray*)>& pieces);

}  // namespace bench

#endif  // TINTORA_BENCH_MODULE_BENCH_H
