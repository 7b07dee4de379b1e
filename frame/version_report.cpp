// The version report every module exports. It is compiled into each module
// with that module's own target interface version, chosen by the build.
#include "frame/host_api.h"

#if !defined(TINTORA_RELEASE_TAG) || !defined(TINTORA_TARGET_API_VERSION)
#error "the build must define TINTORA_RELEASE_TAG, and TINTORA_TARGET_API_VERSION for each module"
#endif

namespace {
constexpr unsigned int kReleaseTag = TINTORA_RELEASE_TAG;
}

extern "C" void mexfilerequiredapiversion(unsigned int* built_by_release,
                                          unsigned int* target_api_version) {
  *built_by_release = kReleaseTag;
  *target_api_version = TINTORA_TARGET_API_VERSION;
}
