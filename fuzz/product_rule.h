// The rule a product y = f(x, W, ...) follows for a success, shared by the
// fuzz targets of the modules that compute one: the call had
// `argument_count` arguments and asked for at most one result, x (argument 1)
// is a dense real double array of at least n elements, W (argument 2) a
// sparse real double n-by-n matrix, and y a dense real double n-by-1 array.
#ifndef TINTORA_FUZZ_PRODUCT_RULE_H
#define TINTORA_FUZZ_PRODUCT_RULE_H

#include <cstddef>
#include <vector>

#include "fuzz/fuzz_target.h"

namespace fuzzargs {

inline void check_product_result(const Call& call, const standin::CallOutcome& out, std::size_t argument_count) {
  if (call.args.size() < argument_count) fail("succeeded without all its arguments", call, out);
  if (call.nlhs > 1) fail("succeeded with more than one requested result", call, out);
  const mxArray* x = call.args[0].get();
  const mxArray* w = call.args[1].get();
  if (!mxIsSparse(w) || mxGetClassID(w) != mxDOUBLE_CLASS || mxIsComplex(w) || mxGetN(w) != mxGetM(w)) {
    fail("accepted a W that is not a sparse real double square matrix", call, out);
  }
  const std::size_t n = mxGetM(w);
  if (mxIsSparse(x) || mxGetClassID(x) != mxDOUBLE_CLASS || mxIsComplex(x) || mxGetNumberOfElements(x) < n) {
    fail("accepted an x that is not a dense real double array of at least n elements", call, out);
  }
  const mxArray* y = out.results[0].get();
  if (y == nullptr || mxIsSparse(y) || mxGetClassID(y) != mxDOUBLE_CLASS || mxIsComplex(y) ||
      standin::dimensions(y) != std::vector<std::size_t>{n, 1}) {
    fail("y is not a real double n-by-1 array", call, out);
  }
}

}  // namespace fuzzargs

#endif  // TINTORA_FUZZ_PRODUCT_RULE_H
