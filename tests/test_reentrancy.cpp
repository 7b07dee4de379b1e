// Concurrent calls give what sequential calls give, bit for bit. The modules
// keep no state, and the stand-in host keeps each call's scratch blocks and
// arrays in a scope of the calling thread, so several threads may call the
// same module at once: each call's results, errors and bookkeeping must be
// exactly those of the same call made alone.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "host/standin_host.h"
#include "tests/support/test_support.h"

namespace {

using standin::Array;
using tsupport::Csc;

const standin::ModuleFile& module(const std::string& name) {
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<standin::ModuleFile>> opened;
  std::lock_guard<std::mutex> lock(mutex);
  auto& slot = opened[name];
  if (!slot) slot = std::make_unique<standin::ModuleFile>(tsupport::mex_path(name));
  return *slot;
}

struct Case {
  std::string module;
  int nlhs = 1;
  std::vector<Array> args;
  std::vector<const mxArray*> pointers() const {
    std::vector<const mxArray*> p;
    for (const Array& a : args) p.push_back(a.get());
    return p;
  }
};

template <typename... Arrays>
Case make_case(std::string name, int nlhs, Arrays... args) {
  Case c;
  c.module = std::move(name);
  c.nlhs = nlhs;
  (c.args.push_back(std::move(args)), ...);
  return c;
}

Array column(const std::vector<double>& v) { return standin::make_dense(v.size(), 1, v); }

// Upper-triangular R with R'R = B'B, by a dense Cholesky factorisation.
Csc cholesky_factor_of_gram(const Csc& b) {
  const std::size_t m = b.m, k = b.n;
  const std::vector<double> dense = tsupport::dense_real(b);
  std::vector<double> g(k * k, 0.0);  // B'B, column-major
  for (std::size_t i = 0; i < k; ++i) {
    for (std::size_t j = 0; j < k; ++j) {
      for (std::size_t r = 0; r < m; ++r) g[j * k + i] += dense[i * m + r] * dense[j * m + r];
    }
  }
  std::vector<tsupport::Triplet> entries;
  std::vector<double> r(k * k, 0.0);
  for (std::size_t j = 0; j < k; ++j) {
    for (std::size_t i = 0; i <= j; ++i) {
      double s = g[j * k + i];
      for (std::size_t p = 0; p < i; ++p) s -= r[i * k + p] * r[j * k + p];
      r[j * k + i] = i == j ? std::sqrt(s) : s / r[i * k + i];
      entries.push_back({i, j, r[j * k + i], 0.0});
    }
  }
  return tsupport::csc_from_triplets(k, k, entries, false);
}

std::vector<double> read_colour_map(const std::string& path) {
  std::ifstream in(path);
  std::vector<double> r, g, b;
  std::string line;
  while (std::getline(in, line)) {
    std::replace(line.begin(), line.end(), ',', ' ');
    std::istringstream fields(line);
    double red, green, blue;
    if (fields >> red >> green >> blue) {
      r.push_back(red);
      g.push_back(green);
      b.push_back(blue);
    }
  }
  std::vector<double> map = r;  // P-by-3, column-major
  map.insert(map.end(), g.begin(), g.end());
  map.insert(map.end(), b.begin(), b.end());
  return map;
}

// A few calls per module: real matrices and colour maps, generated ones, and
// calls each module rejects (errors unwind on many threads at once too).
std::vector<Case> cases_for(const std::string& name) {
  std::mt19937_64 rng(20240611);
  std::vector<Case> cases;
  if (name == "halfstored_product") {
    const Csc w = tsupport::read_matrix_market(tsupport::testdata_path("sym/494_bus.mtx")).matrix;
    cases.push_back(make_case(name, 1, column(tsupport::random_vector(w.n, rng)), tsupport::to_host(w)));
    const Csc g = tsupport::random_lower_symmetric(300, 0.03, rng);
    cases.push_back(make_case(name, 1, column(tsupport::random_vector(300, rng)), tsupport::to_host(g, 5)));
    cases.push_back(make_case(name, 1, column({1.0})));
  } else if (name == "constrained_product") {
    const Csc w = tsupport::read_matrix_market(tsupport::testdata_path("qp/CVXQP1_S_W.mtx")).matrix;
    const Csc b = tsupport::read_matrix_market(tsupport::testdata_path("qp/CVXQP1_S_B.mtx")).matrix;
    const Csc r = cholesky_factor_of_gram(b);
    cases.push_back(make_case(name, 1, column(tsupport::random_vector(w.n, rng)), tsupport::to_host(w),
                                        tsupport::to_host(b), tsupport::to_host(r)));
    const Csc g = tsupport::random_lower_symmetric(150, 0.05, rng);
    const Csc gb = tsupport::random_sparse(150, 6, 0.2, rng);
    cases.push_back(make_case(name, 1, column(tsupport::random_vector(150, rng)), tsupport::to_host(g),
                                        tsupport::to_host(gb, 3), tsupport::to_host(cholesky_factor_of_gram(gb))));
    cases.push_back(make_case(name, 1, column({1.0}), tsupport::to_host(g)));
  } else if (name == "rowcol_rescale") {
    const Csc s = tsupport::read_matrix_market(tsupport::testdata_path("complex/qc324.mtx")).matrix;
    cases.push_back(make_case(name, 1, tsupport::to_host(s), column(tsupport::random_vector(s.m, rng)),
                                        column(tsupport::random_vector(s.n, rng))));
    const Csc g = tsupport::random_sparse(200, 120, 0.05, rng);
    cases.push_back(make_case(name, 0, tsupport::to_host(g, 4), standin::make_dense(0, 0, {}),
                                        standin::make_dense(1, 120, tsupport::random_vector(120, rng))));
    cases.push_back(make_case(name, 1, tsupport::to_host(g), column({1.0})));
  } else if (name == "ext_palmapper") {
    const std::vector<double> map = read_colour_map(tsupport::testdata_path("colormaps/mpl_viridis.csv"));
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

const char* const kModules[] = {"constrained_product", "halfstored_product", "rowcol_rescale",
                                "ext_palmapper", "unitarrays"};

class Reentrancy : public ::testing::TestWithParam<const char*> {};

TEST_P(Reentrancy, ConcurrentCallsMatchSequentialCalls) {
  const std::vector<Case> cases = cases_for(GetParam());
  ASSERT_FALSE(cases.empty());
  // The cases themselves are meaningful: a success and an error each.
  const standin::CallOutcome good = standin::call_module(module(cases[0].module), cases[0].nlhs, cases[0].pointers());
  ASSERT_TRUE(good.ok) << good.error_id << ": " << good.error_message;
  const standin::CallOutcome bad = standin::call_module(module(cases.back().module), cases.back().nlhs,
                                                        cases.back().pointers());
  ASSERT_FALSE(bad.ok);
  EXPECT_EQ(concurrent_disagreement(cases, 8, 40), "");
}

INSTANTIATE_TEST_SUITE_P(EveryModule, Reentrancy, ::testing::ValuesIn(kModules),
                         [](const auto& info) { return std::string(info.param); });

// All five modules at once, each thread moving between them.
TEST(ReentrancyAcrossModules, MixedConcurrentCallsMatchSequentialCalls) {
  std::vector<Case> cases;
  for (const char* name : kModules) {
    for (Case& c : cases_for(name)) cases.push_back(std::move(c));
  }
  EXPECT_EQ(concurrent_disagreement(cases, 8, 10), "");
}

}  // namespace
