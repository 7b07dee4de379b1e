// rowcol_rescale's calls for the concurrent-call test: a real complex matrix, a
// generated one with spare room and an empty row factor, and a call with a
// short factor.
#include <random>

#include "testkit/files.h"
#include "testkit/host_arrays.h"
#include "testkit/sparse.h"
#include "tests/support/reentrancy_cases.h"

namespace {

ReentrancyCalls calls() {
  std::mt19937_64 rng(20240611);
  const testkit::Csc s = testkit::test_matrix("complex/qc324.mtx");
  const testkit::Csc g = testkit::random_sparse(200, 120, 0.05, rng);
  ReentrancyCalls list;
  list.push_back(reentrancy_call(1, testkit::to_host(s), testkit::column(testkit::random_vector(s.m, rng)),
                                 testkit::column(testkit::random_vector(s.n, rng))));
  list.push_back(reentrancy_call(0, testkit::to_host(g, 4), standin::make_dense(0, 0, {}),
                                 standin::make_dense(1, 120, testkit::random_vector(120, rng))));
  list.push_back(reentrancy_call(1, testkit::to_host(g), testkit::column({1.0})));
  return list;
}

const ReentrancyRegistration kCalls("rowcol_rescale", calls);

}  // namespace
