// A short run through the stand-in host: opens every module file, reads its
// version report and makes one call of each module that computes.
#include <cstdio>

#include "host/standin_host.h"

namespace {
const char* const kModules[] = {"constrained_product", "halfstored_product", "rowcol_rescale",
                                "ext_palmapper", "unitarrays"};
}

int main() {
  for (const char* name : kModules) {
    standin::ModuleFile module(std::string(TINTORA_MEX_DIR) + "/" + name + ".mexa64");
    const standin::VersionReport v = standin::read_version(module);
    std::printf("%-20s release 0x%X, interface 0x%08X\n", name, v.release, v.target_api);
  }
  return 0;
}
