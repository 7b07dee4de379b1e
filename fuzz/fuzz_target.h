// What a libFuzzer target is: how it builds a call from the bytes and how
// it judges a success, run by the entry points every target shares
// (fuzz_entry_points.cpp). A target, modules/<name>/fuzz_<name>.cpp,
// includes this header and defines kFuzzTarget.
#ifndef TINTORA_FUZZ_FUZZ_TARGET_H
#define TINTORA_FUZZ_FUZZ_TARGET_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/byte_source.h"
#include "fuzz/check_outcome.h"
#include "fuzz/fuzz_arrays.h"
#include "fuzz/fuzz_call.h"
#include "host/standin_host.h"

namespace fuzzargs {

using BuildCall = Call (*)(ByteSource& src);
using CheckResults = void (*)(const Call& call, const standin::CallOutcome& out);

// Host allocations are capped: a larger size becomes the host's
// out-of-memory error without anything being allocated.
constexpr std::size_t kDefaultAllocationLimit = std::size_t{256} << 20;

// The module file, opened on the first call (from LLVMFuzzerInitialize, so
// the fuzzer sees the module's coverage from the start), with host
// allocations capped at `allocation_limit` bytes.
const standin::ModuleFile& load_module(const char* path, std::size_t allocation_limit);

// One fuzzer input: build the call, mutate it, call the module, check the
// common rules and, on success, `check_results`.
int run_input(const std::uint8_t* data, std::size_t size, const standin::ModuleFile& module,
              BuildCall build, CheckResults check_results,
              const std::vector<std::string>& plain_messages = {});

// What each fuzz target defines: how it builds a call, how it judges a
// success, the plain messages its module may raise and, where large arrays
// only slow the calls down, a lower cap on host allocations. The libFuzzer
// entry points (fuzz_entry_points.cpp, compiled into every target) run it.
struct FuzzTarget {
  BuildCall build;
  CheckResults check;
  std::vector<std::string> plain_messages;
  std::size_t allocation_limit = kDefaultAllocationLimit;
};
extern const FuzzTarget kFuzzTarget;

}  // namespace fuzzargs

#endif  // TINTORA_FUZZ_FUZZ_TARGET_H
