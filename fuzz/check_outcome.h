// Judging a call's outcome: the rules every call must satisfy, the
// products' rule for a success, bit-exact comparison of results, and the
// report of a failed check.
#ifndef TINTORA_FUZZ_CHECK_OUTCOME_H
#define TINTORA_FUZZ_CHECK_OUTCOME_H

#include <cstddef>
#include <string>
#include <vector>

#include "fuzz/fuzz_call.h"
#include "host/standin_host.h"

namespace fuzzargs {

// Prints what was wrong and aborts, so the fuzzer records the input.
[[noreturn]] void fail(const std::string& what, const Call& call, const standin::CallOutcome& out);

// What every call must satisfy whatever its arguments: an error carries an
// identifier of three colon-separated fields (or is one of
// `plain_messages`), nothing is left live or stray, no argument changes, and
// a success frees its scratch in allocation order.
void check_common(const Call& call, const standin::CallOutcome& out,
                  const std::vector<std::string>& plain_messages = {});

// The products' rule for a success: the call had `argument_count` arguments,
// x (argument 1) is a dense real double array of at least n elements, W
// (argument 2) a sparse real double n-by-n matrix, and y a dense real double
// n-by-1 array.
void check_product_result(const Call& call, const standin::CallOutcome& out, std::size_t argument_count);

// Bit for bit, except that any NaN matches any NaN: which NaN an operation
// gives (its sign and payload) is the processor's choice and depends on
// which operand the compiler put first, so the order of operations fixes
// only whether a result is NaN. The sign of a zero is compared.
bool same_value(double expected, double got);

// y (result 1, a dense double array of expected.size() elements) holds
// exactly the expected values.
void check_result_values(const Call& call, const standin::CallOutcome& out, const std::vector<double>& expected);

}  // namespace fuzzargs

#endif  // TINTORA_FUZZ_CHECK_OUTCOME_H
