// The libFuzzer entry points every target shares: open the target's module
// (TINTORA_FUZZ_MODULE, set per target by the build) before the first input,
// then make, run and judge one call per input.
#include "fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzargs::load_module(TINTORA_FUZZ_MODULE, fuzzargs::kFuzzTarget.allocation_limit);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzzargs::FuzzTarget& target = fuzzargs::kFuzzTarget;
  const standin::ModuleFile& module = fuzzargs::load_module(TINTORA_FUZZ_MODULE, target.allocation_limit);
  return fuzzargs::run_input(data, size, module, target.build, target.check, target.plain_messages);
}
