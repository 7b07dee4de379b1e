// constrained_product's calls for the concurrent-call test: a real QP pair, a
// generated problem with spare room, and a call lacking B and R.
#include <random>

#include "testkit/files.h"
#include "testkit/host_arrays.h"
#include "testkit/references.h"
#include "testkit/sparse.h"
#include "tests/support/reentrancy_cases.h"

namespace {

ReentrancyCalls calls() {
  std::mt19937_64 rng(20240611);
  const testkit::Csc w = testkit::test_matrix("qp/CVXQP1_S_W.mtx");
  const testkit::Csc b = testkit::test_matrix("qp/CVXQP1_S_B.mtx");
  const testkit::Csc g = testkit::random_lower_symmetric(150, 0.05, rng);
  const testkit::Csc gb = testkit::random_sparse(150, 6, 0.2, rng);
  ReentrancyCalls list;
  list.push_back(reentrancy_call(1, testkit::column(testkit::random_vector(w.n, rng)), testkit::to_host(w),
                                 testkit::to_host(b), testkit::to_host(testkit::cholesky_factor_of_gram(b))));
  list.push_back(reentrancy_call(1, testkit::column(testkit::random_vector(150, rng)), testkit::to_host(g),
                                 testkit::to_host(gb, 3),
                                 testkit::to_host(testkit::cholesky_factor_of_gram(gb))));
  list.push_back(reentrancy_call(1, testkit::column({1.0}), testkit::to_host(g)));
  return list;
}

const ReentrancyRegistration kCalls("constrained_product", calls);

}  // namespace
