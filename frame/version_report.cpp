// The version report every module exports. It is compiled into each module
// with that module's own target interface version, chosen by the build.
#include "frame/host_api.h"

#ifndef TINTORA_TARGET_API_VERSION
#error "the build must define TINTORA_TARGET_API_VERSION for each module"
#endif

namespace {
constexpr unsigned int kReleaseTag = 0x2017B;
}

extern "C" void mexfilerequiredapiversion(unsigned int* built_by_release,
                                          unsigned int* target_api_version) {
  *built_by_release = kReleaseTag;
  *target_api_version = TINTORA_TARGET_API_VERSION;
}
