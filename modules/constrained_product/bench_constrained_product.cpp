// constrained_product's benchmark cases: whole calls on stencil matrices
// with growing constraint counts, beside the symmetric product alone.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench/module_bench.h"
#include "bench/stencil_product_case.h"
#include "testkit/host_arrays.h"
#include "testkit/sparse.h"

namespace {

// B: n-by-k, ten entries per column on rows no other column uses, so B'B is
// diagonal and R (its square root) is too: a valid factor that makes the
// solves cheap, leaving the projections' vector work to be measured.
struct Constraint {
  standin::Array b, r;
};

Constraint& constraint(std::size_t n, std::size_t k) {
  return bench::kept<Constraint>("constraint:" + std::to_string(n) + ":" + std::to_string(k), [n, k] {
    std::mt19937_64 rng(9);
    std::vector<std::uint64_t> rows(n);
    for (std::size_t r = 0; r < n; ++r) rows[r] = r;
    std::shuffle(rows.begin(), rows.end(), rng);
    std::uniform_real_distribution<double> value(0.5, 1.5);
    bench::Csc b = testkit::start_csc(n, k);
    std::vector<double> diagonal(k);
    for (std::size_t j = 0; j < k; ++j) {
      std::vector<std::uint64_t> rows_of_j(rows.begin() + static_cast<std::int64_t>(10 * j),
                                           rows.begin() + static_cast<std::int64_t>(10 * j + 10));
      std::sort(rows_of_j.begin(), rows_of_j.end());
      double squares = 0.0;
      for (std::uint64_t row : rows_of_j) {
        const double v = value(rng);
        testkit::push_entry(b, row, v);
        squares += v * v;
      }
      testkit::end_column(b);
      diagonal[j] = std::sqrt(squares);
    }
    return Constraint{testkit::to_host(b), testkit::to_host(testkit::diagonal(diagonal))};
  });
}

void cases() {
  // k grows at the largest W; W grows at the largest k.
  const std::pair<std::size_t, std::size_t> cases[] = {{104, 100}, {104, 300}, {104, 1000}, {52, 1000}, {80, 1000}};
  for (const auto& [side_of_w, constraints] : cases) {
    // Plain copies: a lambda cannot capture structured bindings before C++20.
    const std::size_t side = side_of_w, k = constraints;
    const std::string tag = "stencil7_" + std::to_string(side) + "^3/k=" + std::to_string(k);
    benchmark::RegisterBenchmark(("constrained_product/" + tag + "/module").c_str(), [side, k](benchmark::State& state) {
      bench::ProductCase& c = bench::product_case(side);
      Constraint& bc = constraint(c.w.n, k);
      bench::time_module(state, "constrained_product", 1, {c.host_x.get(), c.host_w.get(), bc.b.get(), bc.r.get()});
    });
    benchmark::RegisterBenchmark(("constrained_product/" + tag + "/kernel").c_str(), bench::time_kernel, side);
  }
}

const bench::BenchRegistration kCases("constrained_product", cases);

}  // namespace
