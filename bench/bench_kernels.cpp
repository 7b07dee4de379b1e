// The sparse kernels on generated and real matrices, side by side with the
// same kernels of an earlier commit (see bench/earlier_kernels.cmake), the
// straightforward loop, Eigen and librsb (each when found) and the memory
// bounds of the same bytes. Names are <kernel>/<matrix>/<contender>;
// scripts/bench.sh turns the medians (and, against the earlier kernels, the
// minima) into ratios.
//
// Bounds: the symmetric product must read 16 B per stored entry (value and
// row index) and 24 B per row (x, the column pointer, the write of y); the
// solves the same per entry and per row. `read` streams exactly those bytes;
// `memcpy` copies them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "bench/bench_matrices.h"
#include "kernels/sparse_kernels.h"
#include "testkit/files.h"
#include "testkit/host_arrays.h"

#ifdef TINTORA_BENCH_EARLIER
#include "bench/earlier_kernels.h"
#endif
#ifdef TINTORA_BENCH_EIGEN
#include <Eigen/SparseCore>
#endif
#ifdef TINTORA_BENCH_RSB
#include "bench/rsb_peer.h"
#endif

namespace {

using bench::Csc;

struct Case {
  std::string name;
  std::function<Csc()> make;
};

const std::vector<Case>& product_cases() {
  static const std::vector<Case> cases = {
      {"stencil7_104^3", [] { return bench::stencil_lower(104, 104, 104, 7); }},
      {"stencil27_69^3", [] { return bench::stencil_lower(69, 69, 69, 27); }},
      // Held in the caches (0.85 million stored entries), long columns.
      {"stencil27_40^3", [] { return bench::stencil_lower(40, 40, 40, 27); }},
      {"random_2e6", [] { return bench::random_symmetric_lower(2000000, 5.5, 42); }},
      {"random_5e5x30", [] { return bench::random_symmetric_lower(500000, 30, 43); }},
      {"bcsstk16", [] { return testkit::test_matrix("sym/bcsstk16.mtx.gz"); }},
      {"bcsstk16_shifted", [] { return testkit::test_matrix("sym/bcsstk16.mtx.gz"); }},
  };
  return cases;
}

const std::vector<Case>& solve_cases() {
  static const std::vector<Case> cases = {
      // Upper triangles as k-by-k factors (diagonal last in each column).
      {"stencil7_104^3", [] { return testkit::transpose(bench::stencil_lower(104, 104, 104, 7)); }},
      {"bcsstk16", [] { return testkit::transpose(testkit::test_matrix("sym/bcsstk16.mtx.gz")); }},
  };
  return cases;
}

// Matrices are made on first use and kept: a filtered run makes only its own.
const Csc& matrix(const std::string& key, const std::function<Csc()>& make) {
  static std::map<std::string, std::unique_ptr<Csc>> made;
  auto& slot = made[key];
  if (!slot) slot = std::make_unique<Csc>(make());
  return *slot;
}

// x and y of a case, shared by every contender: where the two arrays lie
// relative to each other changes the speed of all of them (loads of x can
// falsely wait on stores to y at a matching page offset). Each array sits
// 16 bytes into its own pages, as a host's large arrays do (a block of its
// own from the system, after the allocator's header), so every contender
// and every run sees the same layout.
class HostLikeArray {
 public:
  HostLikeArray(std::size_t n, std::size_t offset)
      : block_(static_cast<char*>(std::aligned_alloc(4096, (n * sizeof(double) + offset + 4095) / 4096 * 4096))),
        offset_(offset) {}
  double* data() { return reinterpret_cast<double*>(block_.get() + offset_); }

 private:
  struct Free {
    void operator()(char* p) const { std::free(p); }
  };
  std::unique_ptr<char, Free> block_;
  std::size_t offset_;
};

struct Vectors {
  Vectors(std::size_t n, std::size_t y_offset)
      : x_block(n, 16), y_block(n, y_offset), x(x_block.data()), y(y_block.data()) {
    const std::vector<double> values = bench::random_vector(n, 1);
    std::copy(values.begin(), values.end(), x);
    std::fill(y, y + n, 0.0);
  }
  HostLikeArray x_block, y_block;
  double* x;
  double* y;
};

// Cases whose name ends in "_shifted" put y 2 KiB further into its page:
// the layout a heap gives small arrays, at an arbitrary offset.
Vectors& vectors(const std::string& key, std::size_t n) {
  static std::map<std::string, std::unique_ptr<Vectors>> made;
  auto& slot = made[key];
  const bool shifted = key.size() > 8 && key.compare(key.size() - 8, 8, "_shifted") == 0;
  if (!slot) slot = std::make_unique<Vectors>(n, shifted ? 16 + 2048 : 16);
  return *slot;
}

std::size_t bound_bytes(const Csc& a) { return 16 * a.nnz() + 24 * a.n; }

void set_counters(benchmark::State& state, const Csc& a) {
  state.counters["n"] = static_cast<double>(a.n);
  state.counters["stored"] = static_cast<double>(a.nnz());
  state.counters["bytes"] = static_cast<double>(bound_bytes(a));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bound_bytes(a)));
}

using Kernel = void (*)(std::int64_t, const SparseView&, const double*, double*);

// The product's order of operations written as plainly as possible: the loop
// the optimised kernel has to beat. Column by column, the diagonal (when
// first) and then each entry scattering into y[r] and gathering into y[i].
void straightforward_product(std::int64_t n, const SparseView& W, const double* x, double* y) {
  const std::uint64_t* jc = W.col_pointers;
  const std::uint64_t* ir = W.row_indices;
  const double* v = W.values;
  for (std::int64_t i = 0; i < n; ++i) y[i] = 0.0;
  for (std::int64_t i = 0; i < n; ++i) {
    std::uint64_t p = jc[i];
    double acc = y[i];
    if (p < jc[i + 1] && ir[p] == static_cast<std::uint64_t>(i)) {
      acc = acc + x[i] * v[p];
      ++p;
    }
    for (; p < jc[i + 1]; ++p) {
      y[ir[p]] = y[ir[p]] + x[i] * v[p];
      acc = acc + x[ir[p]] * v[p];
    }
    y[i] = acc;
  }
}

#ifdef TINTORA_BENCH_EARLIER
earlier_kernels::Columns columns_of(std::int64_t n, const SparseView& a) {
  return {n, a.col_pointers, a.row_indices, a.values};
}

void earlier_product(std::int64_t n, const SparseView& W, const double* x, double* y) {
  earlier_kernels::lower_symmetric_multiply(columns_of(n, W), x, y);
}

void earlier_solve_upper_transposed(std::int64_t k, const SparseView& R, const double* b, double* z) {
  earlier_kernels::solve_upper_transposed(columns_of(k, R), b, z);
}

void earlier_solve_upper(std::int64_t k, const SparseView& R, const double* z, double* w) {
  earlier_kernels::solve_upper(columns_of(k, R), z, w);
}
#endif

// Whether two kernels give the same bits on a case, each into its own y.
bool same_bits(Kernel a, Kernel b, std::int64_t n, const SparseView& w, const double* x) {
  std::vector<double> ya(static_cast<std::size_t>(n)), yb(static_cast<std::size_t>(n));
  a(n, w, x, ya.data());
  b(n, w, x, yb.data());
  return std::memcmp(ya.data(), yb.data(), ya.size() * sizeof(double)) == 0;
}

// Times `kernel` on the case's matrix (`key` names its lower half or its
// upper triangle). With `ours` given, also reports whether kernel gives the
// same bits as ours (counter same_bits).
void run_kernel(benchmark::State& state, const std::string& key, const std::function<Csc()>& make, Kernel kernel,
                Kernel ours) {
  const Csc& a = matrix(key, make);
  const SparseView w = testkit::view_of(a);
  Vectors& v = vectors(key, a.n);  // y written before timing: warm
  const auto n = static_cast<std::int64_t>(a.n);
  if (ours) state.counters["same_bits"] = same_bits(kernel, ours, n, w, v.x) ? 1.0 : 0.0;
  for (auto _ : state) {
    kernel(n, w, v.x, v.y);
    benchmark::DoNotOptimize(v.y);
    benchmark::ClobberMemory();
  }
  set_counters(state, a);
}

void run_product(benchmark::State& state, const Case& c, Kernel kernel) {
  run_kernel(state, "lower:" + c.name, c.make, kernel, nullptr);
}

void register_bounds(const std::string& prefix, const std::string& key, const std::function<Csc()>& make) {
  benchmark::RegisterBenchmark((prefix + "/read").c_str(), [key, make](benchmark::State& state) {
    const Csc& a = matrix(key, make);
    bench::Buffers buffers(bound_bytes(a));
    for (auto _ : state) benchmark::DoNotOptimize(buffers.stream_read());
    set_counters(state, a);
  });
  benchmark::RegisterBenchmark((prefix + "/memcpy").c_str(), [key, make](benchmark::State& state) {
    const Csc& a = matrix(key, make);
    bench::Buffers buffers(bound_bytes(a));
    for (auto _ : state) {
      buffers.copy();
      benchmark::ClobberMemory();
    }
    set_counters(state, a);
  });
}

#ifdef TINTORA_BENCH_EIGEN
// Eigen on the same arrays (64-bit indices, no copy), and on its default
// 32-bit indices (a copy made before timing: it reads 4 B less per entry).
template <typename Index>
Eigen::SparseMatrix<double, Eigen::ColMajor, Index> eigen_copy(const Csc& a) {
  Eigen::SparseMatrix<double, Eigen::ColMajor, Index> s(static_cast<Index>(a.m), static_cast<Index>(a.n));
  s.resizeNonZeros(static_cast<Index>(a.nnz()));
  for (std::size_t j = 0; j <= a.n; ++j) s.outerIndexPtr()[j] = static_cast<Index>(a.jc[j]);
  for (std::size_t p = 0; p < a.nnz(); ++p) {
    s.innerIndexPtr()[p] = static_cast<Index>(a.ir[p]);
    s.valuePtr()[p] = a.re[p];
  }
  return s;
}

template <typename Index>
void eigen_product(benchmark::State& state, const Case& c) {
  const Csc& a = matrix("lower:" + c.name, c.make);
  const auto s = eigen_copy<Index>(a);
  Vectors& v = vectors("lower:" + c.name, a.n);
  const Eigen::Map<const Eigen::VectorXd> x(v.x, static_cast<Eigen::Index>(a.n));
  Eigen::Map<Eigen::VectorXd> y(v.y, static_cast<Eigen::Index>(a.n));
  for (auto _ : state) {
    y.noalias() = s.template selfadjointView<Eigen::Lower>() * x;
    benchmark::DoNotOptimize(y.data());
    benchmark::ClobberMemory();
  }
  set_counters(state, a);
}

void eigen_solves(benchmark::State& state, const Case& c, bool transposed) {
  const Csc& a = matrix("upper:" + c.name, c.make);
  const auto s = eigen_copy<std::int64_t>(a);
  Vectors& v = vectors("upper:" + c.name, a.n);
  Eigen::Map<Eigen::VectorXd> z(v.y, static_cast<Eigen::Index>(a.n));
  for (auto _ : state) {
    z = Eigen::Map<const Eigen::VectorXd>(v.x, static_cast<Eigen::Index>(a.n));
    if (transposed) {
      s.transpose().triangularView<Eigen::Lower>().solveInPlace(z);
    } else {
      s.triangularView<Eigen::Upper>().solveInPlace(z);
    }
    benchmark::DoNotOptimize(z.data());
    benchmark::ClobberMemory();
  }
  set_counters(state, a);
}
#endif

#ifdef TINTORA_BENCH_RSB
// librsb's tuned matrix of a case, built once per process: the build and
// tuning take seconds, and every repetition times the same matrix.
const bench::RsbMatrix& rsb_matrix(const std::string& key, const Csc& a, Vectors& v) {
  static std::map<std::string, std::unique_ptr<bench::RsbMatrix>> made;
  auto& slot = made[key];
  if (!slot) slot = std::make_unique<bench::RsbMatrix>(a, v.x, v.y);
  return *slot;
}

// librsb on its own copy of the lower half, built and tuned before timing;
// that time is reported as the counter build_s, apart from the product's.
// Its result is checked against ours first: a peer computing something else
// would be no peer.
void rsb_product(benchmark::State& state, const Case& c) {
  const Csc& a = matrix("lower:" + c.name, c.make);
  Vectors& v = vectors("lower:" + c.name, a.n);
  const bench::RsbMatrix& m = rsb_matrix(c.name, a, v);
  std::vector<double> ours(a.n);
  lower_symmetric_multiply(static_cast<std::int64_t>(a.n), testkit::view_of(a), v.x, ours.data());
  m.multiply(v.x, v.y);
  double worst = 0.0, scale = 0.0;
  for (std::size_t i = 0; i < a.n; ++i) {
    worst = std::max(worst, std::abs(v.y[i] - ours[i]));
    scale = std::max(scale, std::abs(ours[i]));
  }
  if (worst > 1e-10 * scale) state.SkipWithError("librsb's product differs from ours");
  for (auto _ : state) {
    m.multiply(v.x, v.y);
    benchmark::DoNotOptimize(v.y);
    benchmark::ClobberMemory();
  }
  set_counters(state, a);
  state.counters["build_s"] = m.build_seconds;
  state.counters["subdivision"] = m.subdivision;
}
#endif

double minimum(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// Ours and, when built, the earlier commit's kernel on the same case, each
// with the minimum over the repetitions besides the median: the two are
// compared by both.
void register_against_earlier(const std::string& prefix, const std::string& key, const std::function<Csc()>& make,
                              Kernel ours, Kernel earlier) {
  benchmark::RegisterBenchmark((prefix + "/tintora").c_str(), run_kernel, key, make, ours, nullptr)
      ->ComputeStatistics("min", minimum);
  if (earlier) {
    benchmark::RegisterBenchmark((prefix + "/earlier").c_str(), run_kernel, key, make, earlier, ours)
        ->ComputeStatistics("min", minimum);
  }
}

void register_all() {
#ifdef TINTORA_BENCH_EARLIER
  benchmark::AddCustomContext("earlier_kernels", TINTORA_BENCH_EARLIER);
  const Kernel earlier[] = {&earlier_product, &earlier_solve_upper_transposed, &earlier_solve_upper};
#else
  benchmark::AddCustomContext("earlier_kernels", "none: " TINTORA_BENCH_NO_EARLIER);
  const Kernel earlier[] = {nullptr, nullptr, nullptr};
#endif
  for (const Case& c : product_cases()) {
    const std::string prefix = "lower_symmetric_multiply/" + c.name;
    register_against_earlier(prefix, "lower:" + c.name, c.make, &lower_symmetric_multiply, earlier[0]);
    benchmark::RegisterBenchmark((prefix + "/straightforward").c_str(), run_product, c, &straightforward_product);
#ifdef TINTORA_BENCH_EIGEN
    benchmark::RegisterBenchmark((prefix + "/eigen").c_str(), eigen_product<std::int64_t>, c);
    benchmark::RegisterBenchmark((prefix + "/eigen_int32").c_str(), eigen_product<int>, c);
#endif
#ifdef TINTORA_BENCH_RSB
    benchmark::RegisterBenchmark((prefix + "/librsb").c_str(), rsb_product, c);
#endif
    register_bounds(prefix, "lower:" + c.name, c.make);
  }
  for (const Case& c : solve_cases()) {
    for (bool transposed : {true, false}) {
      const std::string prefix = std::string(transposed ? "solve_upper_transposed/" : "solve_upper/") + c.name;
      register_against_earlier(prefix, "upper:" + c.name, c.make,
                               transposed ? &solve_upper_transposed : &solve_upper, earlier[transposed ? 1 : 2]);
#ifdef TINTORA_BENCH_EIGEN
      benchmark::RegisterBenchmark((prefix + "/eigen").c_str(), eigen_solves, c, transposed);
#endif
      register_bounds(prefix, "upper:" + c.name, c.make);
    }
  }
}

}  // namespace

int main(int argc, char** argv) { return bench::run_benchmarks(argc, argv, register_all); }
