// Fuzz target: [r1, ..., rk] = unitarrays(args...). A nearly valid call is
// what "ones" takes: nothing, size scalars, a size row vector, each maybe
// followed by a class name. A success must fill exactly the requested slots,
// each with what "ones" itself gives for the same arguments.
#include "fuzz/fuzz_target.h"

namespace {
using namespace fuzzargs;

const char* const kClassNames[] = {"double", "single", "int8",   "uint8",  "int16",   "uint16",
                                   "int32",  "uint32", "int64",  "uint64", "logical", "complex"};

double size_value(ByteSource& src) {
  if (src.one_in(6)) return any_double(src);  // negative, fractional, NaN, huge
  return static_cast<double>(src.below(5));
}

Call build(ByteSource& src) {
  Call call;
  call.nlhs = static_cast<int>(src.below(5));
  switch (src.below(5)) {
    case 0: break;
    case 1: case 2: {
      const std::size_t count = 1 + src.below(4);
      for (std::size_t k = 0; k < count; ++k) call.args.push_back(standin::make_scalar(size_value(src)));
      break;
    }
    case 3: {
      standin::Array sizes = dense_vector(src, src.below(5), true);
      double* v = mxGetPr(sizes.get());
      for (std::size_t k = 0; k < mxGetNumberOfElements(sizes.get()); ++k) v[k] = size_value(src);
      call.args.push_back(std::move(sizes));
      break;
    }
    default:
      call.args.push_back(any_array(src));
  }
  if (src.one_in(3)) call.args.push_back(standin::make_char(kClassNames[src.below(12)]));
  return call;
}

void check(const Call& call, const standin::CallOutcome& out) {
  if (out.host_calls.size() != static_cast<std::size_t>(call.nlhs)) fail("not one host call per result", call, out);
  if (call.nlhs == 0) {
    if (out.results[0]) fail("filled a slot with no result requested", call, out);
    return;
  }
  std::vector<const mxArray*> given = call.pointers();
  mxArray* expected = nullptr;
  try {
    standin::call_host_function("ones", 1, &expected, static_cast<int>(given.size()), given.data());
  } catch (const standin::HostError&) {
    fail("succeeded where \"ones\" itself fails", call, out);
  }
  const standin::Array owned(expected);
  for (int i = 0; i < call.nlhs; ++i) {
    if (!out.results[i] || !standin::same_array(out.results[i].get(), owned.get())) {
      fail("a result differs from what \"ones\" gives", call, out);
    }
  }
}

}  // namespace

// Size arguments made of raw integers ask for arrays of up to hundreds of
// MiB, several per call: filling and comparing them made a call take up to
// seconds and found nothing small arrays do not. Beyond 1 MiB (131072
// doubles) a size reaches the host's out-of-memory error, as sizes that
// overflow do, without anything being allocated.
const fuzzargs::FuzzTarget fuzzargs::kFuzzTarget = {build, check, {}, std::size_t{1} << 20};
