// Turns a fuzzer's bytes into a module call through the stand-in host: the
// number of requested results and the arguments, of any kind the host can
// hold. Every target starts from a nearly valid call (the right kinds and
// shapes, built by the target) and lets the bytes put one or a few things
// wrong, so the computing paths are reached and not only the first check.
// Sparse arrays are always well formed, as the host guarantees.
#ifndef TINTORA_FUZZ_FUZZ_ARGUMENTS_H
#define TINTORA_FUZZ_FUZZ_ARGUMENTS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/standin_host.h"

namespace fuzzargs {

// The fuzzer's bytes, read front to back. Past the end it continues with a
// fixed pseudo-random stream, so short inputs still make full calls.
class ByteSource {
 public:
  ByteSource(const std::uint8_t* data, std::size_t size);
  std::uint8_t byte();
  std::uint64_t bits(int count);        // up to 64 bits, from whole bytes
  std::size_t below(std::size_t bound);  // [0, bound); 0 when bound is 0
  bool one_in(unsigned n);               // true with probability about 1/n

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t next_ = 0;
  std::uint64_t stream_;
};

// Doubles as arguments hold them: mostly small whole numbers and fractions,
// now and then NaN, infinities, huge, tiny, negative zero or raw bit patterns.
double any_double(ByteSource& src);

// Sizes: usually small; now and then 0 or a large count.
std::size_t small_size(ByteSource& src, std::size_t typical_max);

// Which entries a generated sparse matrix stores.
enum class Pattern {
  kRandom,
  kLowerWithDiagonal,  // what a half-stored symmetric matrix should be
  kLowerNoDiagonal,
  kUpperWithDiagonal,  // what a triangular factor should be
  kUpperNoDiagonal,
  kFullSymmetric,
  kNone,               // no stored entries
};

struct SparseShape {
  std::size_t m = 0, n = 0;
  Pattern pattern = Pattern::kRandom;
  bool complex = false;
  bool logical = false;
  std::size_t extra_room = 0;  // spare room past jc[n], holding junk
};

// Well-formed sparse matrix: increasing rows below m, monotone jc,
// jc[n] <= nzmax. Values from any_double (logical: 0 or 1 bytes).
standin::Array sparse_matrix(ByteSource& src, const SparseShape& shape);
// Dense array of any class the host knows, elements from the bytes
// (any_double for double and single, raw bytes for the others).
standin::Array dense_array(ByteSource& src, const std::vector<std::size_t>& dims,
                           mxClassID class_id, bool complex = false);
standin::Array dense_vector(ByteSource& src, std::size_t n, bool as_row = false);
// Any kind of array the host can hold: dense of every class, real or
// complex, N-d, empty; sparse double or logical.
standin::Array any_array(ByteSource& src);

// One call of a module.
struct Call {
  int nlhs = 1;
  std::vector<standin::Array> args;
  std::vector<const mxArray*> pointers() const;
};

// 1 mostly; sometimes 0, 2, 3 or 4.
int requested_results(ByteSource& src);

// `usual` mostly; one time in about `n` any pattern at all.
Pattern usually(ByteSource& src, Pattern usual, unsigned n);

// The operator W of the products: n-by-n, mostly its lower half with the
// diagonal, one time in about `odd` any pattern.
SparseShape half_stored_operator(ByteSource& src, std::size_t n, unsigned odd);

// With some probability changes one to three things in the call: an
// argument's class, complexity, sparsity, shape, values, spare room or
// triangle; an argument replaced, dropped, added or swapped; the number of
// requested results. About half the calls stay as the target built them.
void mutate_call(ByteSource& src, Call& call);

// ---- Checking an outcome ---------------------------------------------------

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

// ---- A fuzz target ----------------------------------------------------------

using BuildCall = Call (*)(ByteSource& src);
using CheckResults = void (*)(const Call& call, const standin::CallOutcome& out);

// Host allocations are capped: a larger size becomes the host's
// out-of-memory error without anything being allocated.
constexpr std::size_t kDefaultAllocationLimit = std::size_t{256} << 20;

// The module file, opened on the first call (from LLVMFuzzerInitialize, so
// the fuzzer sees the module's coverage from the start), with host
// allocations capped at `allocation_limit` bytes.
const standin::ModuleFile& load_module(const char* path, std::size_t allocation_limit);

// One fuzzer input: build the call, mutate it, call the module, check the
// common rules and, on success, `check_results`.
int run_input(const std::uint8_t* data, std::size_t size, const standin::ModuleFile& module,
              BuildCall build, CheckResults check_results,
              const std::vector<std::string>& plain_messages = {});

// What each fuzz target defines: how it builds a call, how it judges a
// success, the plain messages its module may raise and, where large arrays
// only slow the calls down, a lower cap on host allocations. The libFuzzer
// entry points (fuzz_entry_points.cpp, compiled into every target) run it.
struct FuzzTarget {
  BuildCall build;
  CheckResults check;
  std::vector<std::string> plain_messages;
  std::size_t allocation_limit = kDefaultAllocationLimit;
};
extern const FuzzTarget kFuzzTarget;

}  // namespace fuzzargs

#endif  // TINTORA_FUZZ_FUZZ_ARGUMENTS_H
