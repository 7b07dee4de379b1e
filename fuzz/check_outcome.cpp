/*
 * Judges one module call's outcome against the rules every call must meet, compares result values
 * bit for bit, and on any failed check prints the call and its outcome and aborts. fail never
 * returns, and describe gives the one-line summary it prints for each argument and result.
 */
#include "fuzz/check_outcome.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fuzzargs {

namespace {

// The class is printed as its numeric id; sparse arrays add their stored-entry count and capacity.
std::string describe(const mxArray* a) {
  if (a == nullptr) return "(null)";
  std::string text = mxIsSparse(a) ? "sparse " : "";
  text += "class " + std::to_string(mxGetClassID(a)) + (mxIsComplex(a) ? " complex" : "") + " [";
  const std::vector<std::size_t> dims = standin::dimensions(a);
  for (std::size_t d = 0; d < dims.size(); ++d) text += (d ? " " : "") + std::to_string(dims[d]);
  text += "]";
  if (mxIsSparse(a)) text += " nnz " + std::to_string(mxGetJc_730(a)[mxGetN(a)]) + " nzmax " +
                             std::to_string(mxGetNzmax_730(a));
  return text;
}

// True for exactly two colons with nonempty text before, between and after them: a:b:c passes,
// while :b:c, a::c, a:b: and a:b:c:d fail.
bool three_field_identifier(const std::string& id) {
  const std::size_t first = id.find(':');
  if (first == std::string::npos || first == 0) return false;
  const std::size_t second = id.find(':', first + 1);
  if (second == std::string::npos || second == first + 1 || second + 1 >= id.size()) return false;
  return id.find(':', second + 1) == std::string::npos;
}

}  // namespace

void fail(const std::string& what, const Call& call, const standin::CallOutcome& out) {
  std::fprintf(stderr, "\n*** fuzz check failed: %s\n    nlhs %d, %zu arguments\n", what.c_str(),
               call.nlhs, call.args.size());
  for (std::size_t i = 0; i < call.args.size(); ++i) {
    std::fprintf(stderr, "    arg %zu: %s\n", i + 1, describe(call.args[i].get()).c_str());
  }
  std::fprintf(stderr, "    outcome: ok %d, id '%s', message '%s'\n", out.ok, out.error_id.c_str(),
               out.error_message.c_str());
  for (std::size_t i = 0; i < out.results.size(); ++i) {
    std::fprintf(stderr, "    result %zu: %s\n", i + 1, describe(out.results[i].get()).c_str());
  }
  std::abort();
}

void check_common(const Call& call, const standin::CallOutcome& out,
                  const std::vector<std::string>& plain_messages) {
  // These four rules are checked first and hold for successes and errors alike.
  if (out.invalid_frees != 0) fail("mxFree of a block the host never gave out", call, out);
  if (out.leaked_blocks != 0) fail("scratch block left live", call, out);
  if (out.stray_arrays != 0) fail("array created but not returned", call, out);
  if (!out.arguments_unchanged) fail("an argument was changed", call, out);
  if (out.ok) {
    if (!out.freed_in_allocation_order()) fail("scratch not freed in allocation order", call, out);
    // A nlhs of 0 still expects one result slot, since max(0, 1) is 1.
    if (out.results.size() != static_cast<std::size_t>(std::max(call.nlhs, 1))) {
      fail("wrong number of result slots", call, out);
    }
    return;
  }
  if (out.error_message.empty()) fail("error without a message", call, out);
  if (out.error_id == "Tintora:host:unexpectedException") fail("a C++ exception left the module", call, out);
  // A plain error carries no identifier and must match one of plain_messages exactly.
  if (out.error_id.empty()) {
    if (std::find(plain_messages.begin(), plain_messages.end(), out.error_message) == plain_messages.end()) {
      fail("plain error that is not one of the documented messages", call, out);
    }
  } else if (!three_field_identifier(out.error_id)) {
    fail("error identifier without three fields", call, out);
  }
}

bool same_value(double expected, double got) {
  if (std::isnan(expected) && std::isnan(got)) return true;
  // memcmp compares the bits, so 0.0 and -0.0 differ, while matching NaNs were already accepted
  // above.
  return std::memcmp(&expected, &got, sizeof expected) == 0;
}

namespace {
// Enough digits to tell apart any two doubles.
std::string exact(double v) {
  char text[32];
  // %.17g prints seventeen significant digits.
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}
}  // namespace

void check_result_values(const Call& call, const standin::CallOutcome& out, const std::vector<double>& expected) {
  // Only the first expected.size() elements of y are read, and the first mismatch aborts.
  const double* y = mxGetPr(out.results[0].get());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (!same_value(expected[i], y[i])) {
      fail("y(" + std::to_string(i + 1) + ") is " + exact(y[i]) + ", the plain-loop reference gives " +
               exact(expected[i]),
           call, out);
    }
  }
}
}  // namespace fuzzargs
