// Fuzz target: y = constrained_product(x, W, B, R). A nearly valid call is an
// n-element x, a lower-half n-by-n W, an n-by-k B and an upper-triangular
// k-by-k R with its diagonal; now and then R has one row and column too many
// or too few (kB != kR) or x is short. A success must give, bit for bit,
// what the plain loops give for the same stored entries: projection, product
// from the lower half (whatever W stores: an entry above the diagonal acts
// twice), and projection again, a zero or NaN on R's diagonal included.
#include <algorithm>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "fuzz/product_rule.h"
#include "testkit/host_arrays.h"
#include "testkit/references.h"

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

bool sparse_real_double(const mxArray* a) {
  return mxIsSparse(a) && mxGetClassID(a) == mxDOUBLE_CLASS && !mxIsComplex(a);
}

// What the solves need from R: every column ends with its diagonal entry.
bool ends_every_column_on_diagonal(const testkit::Csc& r) {
  for (std::size_t j = 0; j < r.n; ++j) {
    if (r.jc[j + 1] == r.jc[j] || r.ir[r.jc[j + 1] - 1] != j) return false;
  }
  return true;
}

void check(const Call& call, const standin::CallOutcome& out) {
  check_product_result(call, out, 4);
  const std::size_t n = mxGetM(call.args[1].get());
  const mxArray* b_array = call.args[2].get();
  const mxArray* r_array = call.args[3].get();
  if (!sparse_real_double(b_array) || mxGetM(b_array) != n) {
    fail("accepted a B that is not a sparse real double matrix with n rows", call, out);
  }
  const std::size_t k = mxGetN(b_array);
  if (!sparse_real_double(r_array) || mxGetM(r_array) != k || mxGetN(r_array) != k) {
    fail("accepted an R that is not a sparse real double k-by-k matrix", call, out);
  }
  // The stored entries only: spare room past them must not count.
  const testkit::Csc w = testkit::from_host(call.args[1].get());
  const testkit::Csc b = testkit::from_host(b_array);
  const testkit::Csc r = testkit::from_host(r_array);
  if (!ends_every_column_on_diagonal(r)) fail("accepted an R with a column not ending on its diagonal", call, out);

  const SparseView bv = testkit::view_of(b), rv = testkit::view_of(r);
  const std::vector<double> u = testkit::plain_constraint_projection(bv, rv, mxGetPr(call.args[0].get()));
  std::vector<double> q(n);
  testkit::plain_lower_symmetric_multiply(static_cast<std::int64_t>(n), testkit::view_of(w), u.data(), q.data());
  check_result_values(call, out, testkit::plain_constraint_projection(bv, rv, q.data()));
}

}  // namespace

const fuzzargs::FuzzTarget fuzzargs::kFuzzTarget = {build, check, {}};
