// Fuzz target: y = halfstored_product(x, W). A nearly valid call is an
// n-element x and a sparse n-by-n W holding its diagonal and lower half.
#include "fuzz/fuzz_arguments.h"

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

}  // namespace

const fuzzargs::FuzzTarget fuzzargs::kFuzzTarget = {build, fuzzargs::check_product_result<2>, {}};
