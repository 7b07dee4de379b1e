// The calls the reentrancy test makes of a module. Each module's folder holds
// reentrancy_<name>.cpp, which registers the function making its calls under
// the module's name:
//   ReentrancyCalls calls() { ... }
//   const ReentrancyRegistration kCalls("<name>", calls);
// The test (tests/test_reentrancy.cpp) is built with every such file and
// requires calls for every module of the module list.
#ifndef TINTORA_TESTS_SUPPORT_REENTRANCY_CASES_H
#define TINTORA_TESTS_SUPPORT_REENTRANCY_CASES_H

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/standin_host.h"
#include "testkit/host_arrays.h"
#include "testkit/module_registry.h"

// One call: the number of results requested and the arguments.
struct ReentrancyCall {
  int nlhs = 1;
  std::vector<standin::Array> args;
};

// A module's calls: a success first and a rejected call last (errors must
// unwind on many threads at once too), anything in between.
using ReentrancyCalls = std::vector<ReentrancyCall>;
using ReentrancyCallMaker = ReentrancyCalls (*)();

template <typename... Arrays>
ReentrancyCall reentrancy_call(int nlhs, Arrays... args) {
  return {nlhs, testkit::arrays(std::move(args)...)};
}

// Module name -> the function that makes its calls.
struct ReentrancyTag;
inline std::map<std::string, ReentrancyCallMaker>& reentrancy_registry() {
  return testkit::module_registry<ReentrancyTag, ReentrancyCallMaker>();
}
using ReentrancyRegistration = testkit::ModuleRegistration<ReentrancyTag, ReentrancyCallMaker>;

#endif  // TINTORA_TESTS_SUPPORT_REENTRANCY_CASES_H
