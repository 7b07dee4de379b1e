// Fuzz target: y = halfstored_product(x, W). A nearly valid call is an
// n-element x and a sparse n-by-n W holding its diagonal and lower half. A
// success must give, bit for bit, what the plain-loop reference gives for
// the same stored entries, whatever they are: a diagonal missing or not
// first in its column, entries above the diagonal (each acts twice, so a
// matrix stored in full counts its off-diagonal part twice), explicit
// zeros, NaN and infinities; spare room past the stored entries is never
// read.
#include <vector>

#include "fuzz/fuzz_target.h"
#include "fuzz/product_rule.h"
#include "testkit/host_arrays.h"
#include "testkit/references.h"

namespace {
using namespace fuzzargs;

Call build(ByteSource& src) {
  Call call{requested_results(src), {}};
  const std::size_t n = small_size(src, 12);
  SparseShape w = half_stored_operator(src, n, 6);
  w.extra_room = src.one_in(4) ? src.below(4) : 0;
  call.args.push_back(dense_vector(src, n, src.one_in(4)));
  call.args.push_back(sparse_matrix(src, w));
  return call;
}

void check(const Call& call, const standin::CallOutcome& out) {
  check_product_result(call, out, 2);
  const testkit::Csc w = testkit::from_host(call.args[1].get());  // the stored entries only
  std::vector<double> y(w.m);
  testkit::plain_lower_symmetric_multiply(static_cast<std::int64_t>(w.m), testkit::view_of(w),
                                          mxGetPr(call.args[0].get()), y.data());
  check_result_values(call, out, y);
}

}  // namespace

const fuzzargs::FuzzTarget fuzzargs::kFuzzTarget = {build, check, {}};
