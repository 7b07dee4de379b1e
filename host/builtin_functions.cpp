#include "host/builtin_functions.h"

namespace standin::detail {

std::vector<std::pair<std::string, HostFunction>> builtin_functions() { return {}; }

}  // namespace standin::detail
