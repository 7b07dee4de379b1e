// unitarrays's calls for the concurrent-call test: three results, a class name,
// and an unknown class name.
#include "tests/support/reentrancy_cases.h"

namespace {

ReentrancyCalls calls() {
  ReentrancyCalls list;
  list.push_back(reentrancy_call(3, standin::make_scalar(40), standin::make_scalar(30)));
  list.push_back(reentrancy_call(2, standin::make_dense(1, 3, {5, 6, 7}), standin::make_char("int16")));
  list.push_back(reentrancy_call(1, standin::make_char("bogus")));
  return list;
}

const ReentrancyRegistration kCalls("unitarrays", calls);

}  // namespace
