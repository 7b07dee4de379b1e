// Concurrent calls give what sequential calls give, bit for bit. The modules
// keep no state, and the stand-in host keeps each call's scratch blocks and
// arrays in a scope of the calling thread, so several threads may call the
// same module at once: each call's results, errors and bookkeeping must be
// exactly those of the same call made alone.
#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "host/standin_host.h"
#include "testkit/files.h"
#include "testkit/host_arrays.h"
#include "testkit/references.h"
#include "testkit/sparse.h"
#include "tintora_modules.h"

namespace {

using standin::Array;
using testkit::column;
using testkit::Csc;
using testkit::to_host;

const standin::ModuleFile& module(const std::string& name) {
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<standin::ModuleFile>> opened;
  std::lock_guard<std::mutex> lock(mutex);
  auto& slot = opened[name];
  if (!slot) slot = std::make_unique<standin::ModuleFile>(testkit::mex_path(name));
  return *slot;
}

struct Case {
  std::string module;
  int nlhs = 1;
  std::vector<Array> args;
  std::vector<const mxArray*> pointers() const { return testkit::pointers(args); }
};

template <typename... Arrays>
Case make_case(std::string name, int nlhs, Arrays... args) {
  return {std::move(name), nlhs, testkit::arrays(std::move(args)...)};
}

// A few calls per module: real matrices and colour maps, generated ones, and
// calls each module rejects (errors unwind on many threads at once too).
std::vector<Case> cases_for(const std::string& name) {
  std::mt19937_64 rng(20240611);
  std::vector<Case> cases;
  if (name == "halfstored_product") {
    const Csc w = testkit::test_matrix("sym/494_bus.mtx");
    cases.push_back(make_case(name, 1, column(testkit::random_vector(w.n, rng)), to_host(w)));
    const Csc g = testkit::random_lower_symmetric(300, 0.03, rng);
    cases.push_back(make_case(name, 1, column(testkit::random_vector(300, rng)), to_host(g, 5)));
    cases.push_back(make_case(name, 1, column({1.0})));
  } else if (name == "constrained_product") {
    const Csc w = testkit::test_matrix("qp/CVXQP1_S_W.mtx");
    const Csc b = testkit::test_matrix("qp/CVXQP1_S_B.mtx");
    const Csc r = testkit::cholesky_factor_of_gram(b);
    cases.push_back(make_case(name, 1, column(testkit::random_vector(w.n, rng)), to_host(w),
                              to_host(b), to_host(r)));
    const Csc g = testkit::random_lower_symmetric(150, 0.05, rng);
    const Csc gb = testkit::random_sparse(150, 6, 0.2, rng);
    cases.push_back(make_case(name, 1, column(testkit::random_vector(150, rng)), to_host(g),
                              to_host(gb, 3), to_host(testkit::cholesky_factor_of_gram(gb))));
    cases.push_back(make_case(name, 1, column({1.0}), to_host(g)));
  } else if (name == "rowcol_rescale") {
    const Csc s = testkit::test_matrix("complex/qc324.mtx");
    cases.push_back(make_case(name, 1, to_host(s), column(testkit::random_vector(s.m, rng)),
                              column(testkit::random_vector(s.n, rng))));
    const Csc g = testkit::random_sparse(200, 120, 0.05, rng);
    cases.push_back(make_case(name, 0, to_host(g, 4), standin::make_dense(0, 0, {}),
                              standin::make_dense(1, 120, testkit::random_vector(120, rng))));
    cases.push_back(make_case(name, 1, to_host(g), column({1.0})));
  } else if (name == "ext_palmapper") {
    const std::vector<double> map =
        testkit::colour_map_columns(testkit::read_colour_map(testkit::testdata_path("colormaps/mpl_viridis.csv")));
    const std::size_t p = map.size() / 3;
    std::uniform_real_distribution<double> index(-2.0, static_cast<double>(p) + 3.0);
    std::vector<double> x(96 * 64);
    for (double& v : x) v = index(rng);
    cases.push_back(make_case(name, 1, standin::make_dense(96, 64, x), standin::make_dense(p, 3, map)));
    Array x8 = standin::make_numeric({70, 50}, mxUINT8_CLASS);
    auto* bytes = static_cast<std::uint8_t*>(mxGetData(x8.get()));
    for (std::size_t e = 0; e < 70 * 50; ++e) bytes[e] = static_cast<std::uint8_t>(rng());
    cases.push_back(make_case(name, 1, std::move(x8), standin::make_dense(p, 3, map)));
    cases.push_back(make_case(name, 1, standin::make_numeric({4, 4, 2}, mxDOUBLE_CLASS),
                              standin::make_dense(p, 3, map)));
  } else if (name == "unitarrays") {
    cases.push_back(make_case(name, 3, standin::make_scalar(40), standin::make_scalar(30)));
    cases.push_back(make_case(name, 2, standin::make_dense(1, 3, {5, 6, 7}), standin::make_char("int16")));
    cases.push_back(make_case(name, 1, standin::make_char("bogus")));
  }
  return cases;
}

// Every observable part of two outcomes agrees, results bit for bit.
std::string difference(const standin::CallOutcome& a, const standin::CallOutcome& b) {
  if (a.ok != b.ok || a.error_id != b.error_id || a.error_message != b.error_message) {
    return "outcome '" + a.error_id + "' vs '" + b.error_id + "'";
  }
  if (a.scratch_blocks != b.scratch_blocks || a.free_order != b.free_order ||
      a.leaked_blocks != b.leaked_blocks || a.stray_arrays != b.stray_arrays ||
      a.invalid_frees != b.invalid_frees || a.host_calls != b.host_calls ||
      a.arguments_unchanged != b.arguments_unchanged) {
    return "host bookkeeping differs";
  }
  if (a.results.size() != b.results.size()) return "number of results differs";
  for (std::size_t i = 0; i < a.results.size(); ++i) {
    if (!a.results[i] != !b.results[i]) return "result " + std::to_string(i) + " filled in one call only";
    if (a.results[i] && !standin::same_array(a.results[i].get(), b.results[i].get())) {
      return "result " + std::to_string(i) + " differs";
    }
  }
  return "";
}

// Runs `cases` sequentially once, then from `threads` threads at once, each
// thread calling every case `rounds` times in an order of its own; returns
// the first disagreement (empty when none).
std::string concurrent_disagreement(const std::vector<Case>& cases, int threads, int rounds) {
  std::vector<standin::CallOutcome> sequential;
  for (const Case& c : cases) sequential.push_back(standin::call_module(module(c.module), c.nlhs, c.pointers()));

  std::mutex mutex;
  std::string first_difference;
  std::atomic<int> calls{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      std::mt19937 order_rng(static_cast<unsigned>(t));
      std::vector<std::size_t> order(cases.size());
      for (int round = 0; round < rounds; ++round) {
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::shuffle(order.begin(), order.end(), order_rng);
        for (std::size_t i : order) {
          const Case& c = cases[i];
          const standin::CallOutcome out = standin::call_module(module(c.module), c.nlhs, c.pointers());
          ++calls;
          const std::string diff = difference(sequential[i], out);
          if (!diff.empty()) {
            std::lock_guard<std::mutex> lock(mutex);
            if (first_difference.empty()) first_difference = c.module + " case " + std::to_string(i) + ": " + diff;
          }
        }
      }
    });
  }
  for (std::thread& w : workers) w.join();
  if (first_difference.empty() && calls != threads * rounds * static_cast<int>(cases.size())) {
    return "not every call ran";
  }
  return first_difference;
}

class Reentrancy : public ::testing::TestWithParam<TintoraModule> {};

TEST_P(Reentrancy, ConcurrentCallsMatchSequentialCalls) {
  const std::vector<Case> cases = cases_for(GetParam().name);
  ASSERT_FALSE(cases.empty());
  // The cases themselves are meaningful: a success and an error each.
  const standin::CallOutcome good = standin::call_module(module(cases[0].module), cases[0].nlhs, cases[0].pointers());
  ASSERT_TRUE(good.ok) << good.error_id << ": " << good.error_message;
  const standin::CallOutcome bad = standin::call_module(module(cases.back().module), cases.back().nlhs,
                                                        cases.back().pointers());
  ASSERT_FALSE(bad.ok);
  EXPECT_EQ(concurrent_disagreement(cases, 8, 40), "");
}

INSTANTIATE_TEST_SUITE_P(EveryModule, Reentrancy, ::testing::ValuesIn(kTintoraModules),
                         [](const auto& info) { return std::string(info.param.name); });

// All five modules at once, each thread moving between them.
TEST(ReentrancyAcrossModules, MixedConcurrentCallsMatchSequentialCalls) {
  std::vector<Case> cases;
  for (const TintoraModule& m : kTintoraModules) {
    for (Case& c : cases_for(m.name)) cases.push_back(std::move(c));
  }
  EXPECT_EQ(concurrent_disagreement(cases, 8, 10), "");
}

}  // namespace
