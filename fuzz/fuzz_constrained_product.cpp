// Fuzz target: y = constrained_product(x, W, B, R). A nearly valid call is an
// n-element x, a lower-half n-by-n W, an n-by-k B and an upper-triangular
// k-by-k R with its diagonal; now and then R has one row and column too many
// or too few (kB != kR) or x is short.
#include <algorithm>

#include "fuzz/fuzz_arguments.h"

namespace {
using namespace fuzzargs;

Call build(ByteSource& src) {
  Call call{requested_results(src), {}};
  const std::size_t n = small_size(src, 10);
  const std::size_t k = src.below(std::min<std::size_t>(n, 4) + 1);
  std::size_t k_r = k;
  if (src.one_in(8)) k_r = src.one_in(2) ? k + 1 : (k > 0 ? k - 1 : 2);
  std::size_t x_length = n;
  if (src.one_in(10)) x_length = n > 0 ? n - 1 : 0;

  SparseShape w = half_stored_operator(src, n, 8);
  SparseShape b;
  b.m = n;
  b.n = k;
  b.pattern = src.one_in(8) ? Pattern::kNone : Pattern::kRandom;
  SparseShape r;
  r.m = r.n = k_r;
  r.pattern = usually(src, Pattern::kUpperWithDiagonal, 8);
  for (SparseShape* s : {&w, &b, &r}) s->extra_room = src.one_in(5) ? src.below(4) : 0;

  call.args.push_back(dense_vector(src, x_length, src.one_in(4)));
  call.args.push_back(sparse_matrix(src, w));
  call.args.push_back(sparse_matrix(src, b));
  call.args.push_back(sparse_matrix(src, r));
  return call;
}

}  // namespace

const fuzzargs::FuzzTarget fuzzargs::kFuzzTarget = {build, fuzzargs::check_product_result<4>, {}};
