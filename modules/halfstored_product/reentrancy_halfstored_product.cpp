// halfstored_product's calls for the concurrent-call test: a real matrix, a
// generated one with spare room, and a call lacking W.
#include <random>

#include "testkit/files.h"
#include "testkit/host_arrays.h"
#include "testkit/sparse.h"
#include "tests/support/reentrancy_cases.h"

namespace {

ReentrancyCalls calls() {
  std::mt19937_64 rng(20240611);
  const testkit::Csc w = testkit::test_matrix("sym/494_bus.mtx");
  const testkit::Csc g = testkit::random_lower_symmetric(300, 0.03, rng);
  ReentrancyCalls list;
  list.push_back(reentrancy_call(1, testkit::column(testkit::random_vector(w.n, rng)), testkit::to_host(w)));
  list.push_back(
      reentrancy_call(1, testkit::column(testkit::random_vector(300, rng)), testkit::to_host(g, 5)));
  list.push_back(reentrancy_call(1, testkit::column({1.0})));
  return list;
}

const ReentrancyRegistration kCalls("halfstored_product", calls);

}  // namespace
