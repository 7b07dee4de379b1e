// The extension library: raising host errors and calling host functions.
// An error is a C++ exception thrown from here through the module back into
// the host's call scope, so no module code after the raise runs.
#include <cstdarg>
#include <cstdio>
#include <map>
#include <mutex>
#include <string_view>
#include <utility>

#include "host/call_scope.h"
#include "host/standin_host.h"

namespace standin {
namespace detail {
void ones(int nlhs, mxArray* plhs[], int nrhs, const mxArray* const prhs[]);  // host/ones.cpp
}  // namespace detail

namespace {

struct FunctionTable {
  std::mutex mutex;
  // std::less<> looks names up as given (a module passes a C string),
  // without building a std::string for every call.
  std::map<std::string, HostFunction, std::less<>> functions;
};

FunctionTable& function_table() {
  static FunctionTable* table = [] {
    auto* t = new FunctionTable;
    t->functions.emplace("ones", detail::ones);
    return t;
  }();
  return *table;
}

// A copy, so the function runs outside the lock: it may call back into the
// host (a module, another host function) or be replaced meanwhile.
HostFunction find_function(std::string_view name) {
  FunctionTable& table = function_table();
  std::lock_guard<std::mutex> lock(table.mutex);
  auto found = table.functions.find(name);
  if (found == table.functions.end()) {
    raise("Tintora:host:undefinedFunction", "Undefined function '" + std::string(name) + "'.");
  }
  return found->second;
}

}  // namespace

HostFunction register_host_function(const std::string& name, HostFunction fn) {
  FunctionTable& table = function_table();
  std::lock_guard<std::mutex> lock(table.mutex);
  std::swap(table.functions[name], fn);
  return fn;
}

void call_host_function(const std::string& name, int nlhs, mxArray* plhs[], int nrhs,
                        const mxArray* const prhs[]) {
  find_function(name)(nlhs, plhs, nrhs, prhs);
}

}  // namespace standin

extern "C" {

void mexErrMsgTxt(const char* message) { standin::raise("", message ? message : ""); }

void mexErrMsgIdAndTxt(const char* identifier, const char* format, ...) {
  char message[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format ? format : "", args);
  va_end(args);
  standin::raise(identifier ? identifier : "", message);
}

int mexCallMATLABWithObject(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[],
                            const char* name) {
  const std::string_view function = name ? name : "";
  if (standin::detail::CallScope* scope = standin::detail::current_scope()) {
    scope->host_calls.emplace_back(function);
  }
  standin::find_function(function)(nlhs, plhs, nrhs, prhs);
  return 0;
}

}  // extern "C"
