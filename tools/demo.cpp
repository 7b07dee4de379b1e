// A short run through the stand-in host: opens every module file, reads its
// version report and runs each module's section (modules/<name>/demo_<name>.cpp),
// one call on a small hand-checkable case.
#include <cstdio>
#include <string>
#include <vector>

#include "tintora_modules.h"
#include "tools/demo_sections.h"

namespace {

std::string module_path(const char* name) { return std::string(TINTORA_MEX_DIR) + "/" + name + TINTORA_MEX_EXTENSION; }

}  // namespace

standin::CallOutcome demo_call(const char* name, int nlhs, const std::vector<const mxArray*>& args) {
  standin::ModuleFile module(module_path(name));
  standin::CallOutcome out = standin::call_module(module, nlhs, args);
  if (!out.ok) std::printf("  %s failed: %s %s\n", name, out.error_id.c_str(), out.error_message.c_str());
  return out;
}

void print_values(const char* label, const std::vector<double>& values) {
  std::printf("  %s =", label);
  for (double v : values) std::printf(" %g", v);
  std::printf("\n");
}

int main() {
  std::printf("Module files in %s\n", TINTORA_MEX_DIR);
  for (const TintoraModule& m : kTintoraModules) {
    standin::ModuleFile module(module_path(m.name));
    const standin::VersionReport v = standin::read_version(module);
    std::printf("  %-20s release 0x%X, interface 0x%08X\n", m.name, v.release, v.target_api);
  }
  for (const TintoraModule& m : kTintoraModules) {
    const auto section = demo_sections().find(m.name);
    if (section == demo_sections().end()) {
      std::printf("\n%s: no demo section (modules/%s/demo_%s.cpp)\n", m.name, m.name, m.name);
      continue;
    }
    section->second();
  }
  return 0;
}
