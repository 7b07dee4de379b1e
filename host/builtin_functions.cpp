/*
 * Lists the host functions known from the start as name and function pairs, with only "ones" here.
 */
#include "host/builtin_functions.h"

namespace standin::detail {

// host/ones.cpp
void ones(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);

std::vector<std::pair<std::string, HostFunction>> builtin_functions() {
  return {{"ones", ones}};
}

}  // namespace standin::detail
