// One module call made from the fuzzer's bytes: the number of requested
// results and the arguments. Every target starts from a nearly valid call
// (the right kinds and shapes, built by the target) and lets the bytes put
// one or a few things wrong, so the computing paths are reached and not
// only the first check.
#ifndef TINTORA_FUZZ_FUZZ_CALL_H
#define TINTORA_FUZZ_FUZZ_CALL_H

#include <vector>

#include "fuzz/byte_source.h"
#include "fuzz/fuzz_arrays.h"
#include "host/standin_host.h"

namespace fuzzargs {

struct Call {
  int nlhs = 1;
  std::vector<standin::Array> args;
  std::vector<const mxArray*> pointers() const;
};

// With some probability changes one to three things in the call: an
// argument's class, complexity, sparsity, shape, values, spare room or
// triangle; an argument replaced, dropped, added or swapped; the number of
// requested results. About half the calls stay as the target built them.
void mutate_call(ByteSource& src, Call& call);

}  // namespace fuzzargs

#endif  // TINTORA_FUZZ_FUZZ_CALL_H
