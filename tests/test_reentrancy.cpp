// Concurrent calls give what sequential calls give, bit for bit. The modules
// keep no state, and the stand-in host keeps each call's scratch blocks and
// arrays in a scope of the calling thread, so several threads may call the
// same module at once: each call's results, errors and bookkeeping must be
// exactly those of the same call made alone. Each module's folder gives the
// calls (modules/<name>/reentrancy_<name>.cpp).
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
#include "tests/support/reentrancy_cases.h"
#include "tintora_modules.h"

namespace {

const standin::ModuleFile& module_file(const std::string& name) {
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<standin::ModuleFile>> opened;
  std::lock_guard<std::mutex> lock(mutex);
  auto& slot = opened[name];
  if (!slot) slot = std::make_unique<standin::ModuleFile>(testkit::mex_path(name));
  return *slot;
}

// A module's call, made by the cases its folder registers.
struct Case {
  std::string module;
  ReentrancyCall call;
  std::vector<const mxArray*> pointers() const { return testkit::pointers(call.args); }
  standin::CallOutcome run() const { return standin::call_module(module_file(module), call.nlhs, pointers()); }
};

std::vector<Case> cases_for(const std::string& name) {
  std::vector<Case> cases;
  const auto maker = reentrancy_registry().find(name);
  if (maker == reentrancy_registry().end()) return cases;
  for (ReentrancyCall& call : maker->second()) cases.push_back({name, std::move(call)});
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
  for (const Case& c : cases) sequential.push_back(c.run());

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
          const standin::CallOutcome out = c.run();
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
  ASSERT_FALSE(cases.empty()) << "no reentrancy_" << GetParam().name << ".cpp registers calls";
  // The cases themselves are meaningful: a success and an error each.
  const standin::CallOutcome good = cases.front().run();
  ASSERT_TRUE(good.ok) << good.error_id << ": " << good.error_message;
  ASSERT_FALSE(cases.back().run().ok);
  EXPECT_EQ(concurrent_disagreement(cases, 8, 40), "");
}

INSTANTIATE_TEST_SUITE_P(EveryModule, Reentrancy, ::testing::ValuesIn(kTintoraModules),
                         [](const auto& info) { return std::string(info.param.name); });

// Every module at once, each thread moving between them.
TEST(ReentrancyAcrossModules, MixedConcurrentCallsMatchSequentialCalls) {
  std::vector<Case> cases;
  for (const TintoraModule& m : kTintoraModules) {
    for (Case& c : cases_for(m.name)) cases.push_back(std::move(c));
  }
  EXPECT_EQ(concurrent_disagreement(cases, 8, 10), "");
}

}  // namespace
