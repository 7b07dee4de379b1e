#include "fuzz/fuzz_target.h"

#include <cstdio>
#include <cstdlib>
#include <map>

namespace fuzzargs {

namespace {

// With TINTORA_FUZZ_TALLY set, counts outcomes (success or error
// identifier/message) and prints them at exit: shows whether the inputs reach
// the computing paths or stop at a check.
class Tally {
 public:
  Tally() : enabled_(std::getenv("TINTORA_FUZZ_TALLY") != nullptr) {}
  ~Tally() {
    if (!enabled_) return;
    std::size_t total = 0;
    for (const auto& entry : counts_) total += entry.second;
    std::fprintf(stderr, "outcomes of %zu calls:\n", total);
    for (const auto& entry : counts_) std::fprintf(stderr, "%9zu  %s\n", entry.second, entry.first.c_str());
  }
  void add(const standin::CallOutcome& out) {
    if (!enabled_) return;
    ++counts_[out.ok ? std::string("ok") : out.error_id.empty() ? "'" + out.error_message + "'" : out.error_id];
  }

 private:
  bool enabled_;
  std::map<std::string, std::size_t> counts_;
};

Tally& tally() {
  static Tally t;
  return t;
}

}  // namespace

const standin::ModuleFile& load_module(const char* path, std::size_t allocation_limit) {
  static const standin::ModuleFile* module = [path, allocation_limit] {
    standin::set_allocation_limit(allocation_limit);
    return new standin::ModuleFile(path);
  }();
  return *module;
}

int run_input(const std::uint8_t* data, std::size_t size, const standin::ModuleFile& module,
              BuildCall build, CheckResults check_results,
              const std::vector<std::string>& plain_messages) {
  ByteSource src(data, size);
  Call call;
  try {
    call = build(src);
    mutate_call(src, call);
  } catch (const standin::HostError&) {
    return 0;  // an argument the host itself could not make
  }
  const standin::CallOutcome out = standin::call_module(module, call.nlhs, call.pointers());
  tally().add(out);
  check_common(call, out, plain_messages);
  if (out.ok) check_results(call, out);
  return 0;
}

}  // namespace fuzzargs
