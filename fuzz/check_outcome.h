// Judging a call's outcome: the rules every call must satisfy, bit-exact
// comparison of results, and the report of a failed check.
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
