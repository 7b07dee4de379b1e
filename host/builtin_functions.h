// The host functions the stand-in host knows from the start.
#ifndef TINTORA_HOST_BUILTIN_FUNCTIONS_H
#define TINTORA_HOST_BUILTIN_FUNCTIONS_H

#include <string>
#include <utility>
#include <vector>

#include "host/standin_host.h"

namespace standin::detail {

std::vector<std::pair<std::string, HostFunction>> builtin_functions();

}  // namespace standin::detail

#endif  // TINTORA_HOST_BUILTIN_FUNCTIONS_H
