// constrained_product through the stand-in host: y = P*W*P*x with
// P = I - B*(R'R)^-1*B'. Checked against hand-worked cases, a dense oracle in
// long double on real QP pairs, rectangular constraint matrices and random
// problems, the properties P*W*P must have, its scratch discipline, and every
// argument it rejects.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include <gtest/gtest.h>

#include "host/standin_host.h"
#include "testkit/dense_reference.h"
#include "testkit/files.h"
#include "testkit/host_arrays.h"
#include "testkit/references.h"
#include "testkit/sparse.h"
#include "tests/support/outcome_checks.h"

using testkit::Csc;
using testkit::diagonal;
using testkit::make_csc;
using testkit::no_entries;
using Vector = std::vector<double>;

namespace {

const standin::ModuleFile& module() {
  static standin::ModuleFile file(testkit::mex_path("constrained_product"));
  return file;
}

struct Problem {
  Csc w;  // lower half of the symmetric n-by-n operator
  Csc b;  // n-by-k constraints
  Csc r;  // k-by-k upper-triangular factor, R'R = B'B
};

// Calls the module on well-formed arguments and returns y, checking what
// every successful call must do: one dense n-by-1 result, its scratch freed
// in allocation order, no leak, arguments untouched.
Vector constrained(const Problem& p, const Vector& x, std::size_t extra_room = 0) {
  standin::Array x_host = testkit::column(x);
  standin::Array w_host = testkit::to_host(p.w, extra_room);
  standin::Array b_host = testkit::to_host(p.b, extra_room);
  standin::Array r_host = testkit::to_host(p.r, extra_room);
  const standin::CallOutcome out =
      standin::call_module(module(), 1, {x_host.get(), w_host.get(), b_host.get(), r_host.get()});
  expect_clean_success(out);
  if (!out.ok) return {};
  const mxArray* y = out.results[0].get();
  EXPECT_TRUE(mxIsDouble(y) && !mxIsSparse(y) && !mxIsComplex(y));
  EXPECT_EQ(standin::dimensions(y), (std::vector<std::size_t>{p.w.m, 1}));
  return standin::real_values(y);
}

Vector halfstored(const Csc& w, const Vector& x) {
  static standin::ModuleFile file(testkit::mex_path("halfstored_product"));
  standin::Array x_host = testkit::column(x);
  standin::Array w_host = testkit::to_host(w);
  const standin::CallOutcome out = standin::call_module(file, 1, {x_host.get(), w_host.get()});
  EXPECT_TRUE(out.ok) << out.error_message;
  return out.ok ? standin::real_values(out.results[0].get()) : Vector{};
}

// The dense oracle in long double (it shares nothing with the module).
Vector oracle(const Problem& p, const Vector& x) { return testkit::dense_projected_product(p.w, p.b, p.r, x); }

// ---- Building problems ----------------------------------------------------------

Problem with_factor(Csc w, Csc b) {
  Csc r = testkit::cholesky_factor_of_gram(b);
  return {std::move(w), std::move(b), std::move(r)};
}

// Random n-by-k constraints of full column rank: column j holds a dominant
// entry in row j*n/k besides its random ones.
Csc random_constraints(std::size_t n, std::size_t k, double density, std::mt19937_64& rng) {
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  std::bernoulli_distribution present(density);
  std::vector<testkit::Triplet> entries;
  for (std::size_t j = 0; j < k; ++j) {
    const std::size_t pivot = j * n / k;
    for (std::size_t i = 0; i < n; ++i) {
      if (i == pivot) entries.push_back({i, j, 3.0 + value(rng), 0.0});
      else if (present(rng)) entries.push_back({i, j, value(rng), 0.0});
    }
  }
  return testkit::csc_from_triplets(n, k, std::move(entries), false);
}

Csc read(const std::string& file) { return testkit::test_matrix(file); }

double max_abs(const Vector& v) {
  double m = 0;
  for (double x : v) m = std::max(m, std::fabs(x));
  return m;
}

// Largest absolute row sum of the full symmetric matrix: a bound on |W*v|
// relative to |v| in the max norm.
double norm_inf_symmetric(const Csc& lower) {
  Vector row(lower.n, 0.0);
  for (std::size_t j = 0; j < lower.n; ++j)
    for (std::uint64_t p = lower.jc[j]; p < lower.jc[j + 1]; ++p) {
      row[lower.ir[p]] += std::fabs(lower.re[p]);
      if (lower.ir[p] != j) row[j] += std::fabs(lower.re[p]);
    }
  return max_abs(row);
}

double dot(const Vector& a, const Vector& b) {
  long double s = 0;
  for (std::size_t i = 0; i < a.size(); ++i) s += static_cast<long double>(a[i]) * b[i];
  return static_cast<double>(s);
}

// A named problem with the relative accuracy it can be held to: the
// projection loses about cond(B) digits' worth through the solves with R.
struct NamedProblem {
  std::string name;
  Problem problem;
  double relative_tolerance;
};

std::vector<NamedProblem> real_and_random_problems() {
  std::vector<NamedProblem> all;
  for (const char* pair : {"QAFIRO", "CVXQP1_S", "DUAL1", "QSHARE1B", "CVXQP1_M"}) {
    const std::string base = std::string("qp/") + pair;
    all.push_back({pair, with_factor(read(base + "_W.mtx"), read(base + "_B.mtx")), 1e-12});
  }
  std::mt19937_64 rng(97);
  // Constraint matrices from the rectangular collection (transposed where the
  // file holds A of a linear program), with a random operator of their order.
  struct Rect {
    const char* file;
    bool transposed;
    double tolerance;
  };
  for (const Rect& rect : {Rect{"rect/ash219.mtx", false, 1e-12}, Rect{"rect/lp_afiro.mtx", true, 1e-12},
                           Rect{"rect/lp_share1b.mtx", true, 1e-11}, Rect{"rect/well1033.mtx", false, 1e-12},
                           Rect{"rect/illc1033.mtx", false, 1e-10}}) {
    Csc b = read(rect.file);
    if (rect.transposed) b = testkit::transpose(b);
    Csc w = testkit::random_lower_symmetric(b.m, 4.0 / static_cast<double>(b.m), rng);
    all.push_back({rect.file, with_factor(std::move(w), std::move(b)), rect.tolerance});
  }
  struct Size {
    std::size_t n, k;
  };
  for (const Size& s : {Size{1, 1}, Size{6, 2}, Size{40, 13}, Size{300, 90}}) {
    Csc w = testkit::random_lower_symmetric(s.n, 0.1, rng);
    Csc b = random_constraints(s.n, s.k, 0.1, rng);
    all.push_back({"random " + std::to_string(s.n) + "x" + std::to_string(s.k),
                   with_factor(std::move(w), std::move(b)), 1e-13});
  }
  return all;
}

const std::vector<NamedProblem>& problems() {
  static const std::vector<NamedProblem> all = real_and_random_problems();
  return all;
}

const Problem& problem(std::string_view name) {
  for (const NamedProblem& np : problems()) {
    if (np.name == name) return np.problem;
  }
  ADD_FAILURE() << "no problem named " << name;
  return problems().front().problem;
}

// The worked example: W = [2 1; 1 3], B = [1; 0], R = [1].
Problem small_problem() {
  return {make_csc(2, 2, {0, 2, 3}, {0, 1, 1}, {2, 1, 3}), make_csc(2, 1, {0, 1}, {0}, {1}),
          make_csc(1, 1, {0, 1}, {0}, {1})};
}

}  // namespace

TEST(ConstrainedProduct, WorkedExample) {
  // u = (0, 1), q = (1, 3), y = (0, 3).
  EXPECT_EQ(constrained(small_problem(), {1, 1}), (Vector{0, 3}));
}

TEST(ConstrainedProduct, MatchesDenseOracle) {
  std::mt19937_64 rng(31);
  for (const NamedProblem& np : problems()) {
    const Problem& p = np.problem;
    const Vector x = testkit::random_vector(p.w.n, rng);
    const Vector y = constrained(p, x);
    const Vector expected = oracle(p, x);
    ASSERT_EQ(y.size(), p.w.n) << np.name;
    const double scale = std::max(norm_inf_symmetric(p.w), 1.0) * max_abs(x);
    double worst = 0;
    for (std::size_t i = 0; i < y.size(); ++i) worst = std::max(worst, std::fabs(y[i] - expected[i]));
    EXPECT_LE(worst, np.relative_tolerance * scale) << np.name << ": worst error " << worst / scale;
    // Not vacuous: the projection leaves something of W*x on these problems
    // (with n = k it leaves nothing).
    if (p.w.nnz() > 0 && p.b.m > p.b.n) {
      EXPECT_GT(max_abs(expected), 1e-3 * scale) << np.name;
    }
  }
}

TEST(ConstrainedProduct, ResultIsOrthogonalToConstraintsAndOperatorIsSymmetric) {
  std::mt19937_64 rng(8);
  for (const NamedProblem& np : problems()) {
    const Problem& p = np.problem;
    const Vector u = testkit::random_vector(p.w.n, rng), v = testkit::random_vector(p.w.n, rng);
    const Vector au = constrained(p, u), av = constrained(p, v);
    const double scale = std::max(norm_inf_symmetric(p.w), 1.0);

    // B'*(A u) = 0, relative to the sizes that make up each column's sum.
    const Csc& b = p.b;
    for (std::size_t j = 0; j < b.n; ++j) {
      long double sum = 0, size = 0;
      for (std::uint64_t q = b.jc[j]; q < b.jc[j + 1]; ++q) {
        sum += static_cast<long double>(b.re[q]) * au[b.ir[q]];
        size += std::fabs(b.re[q]) * scale * max_abs(u);
      }
      ASSERT_LE(std::fabs(static_cast<double>(sum)), np.relative_tolerance * static_cast<double>(size) + 1e-300)
          << np.name << ", column " << j;
    }
    // u.(A v) = v.(A u)
    const double norms = std::sqrt(dot(u, u) * dot(v, v)) * scale;
    EXPECT_NEAR(dot(u, av), dot(v, au), np.relative_tolerance * norms) << np.name;
  }
}

TEST(ConstrainedProduct, VanishesOnTheSpanOfTheConstraints) {
  std::mt19937_64 rng(3);
  for (const char* pair : {"QAFIRO", "CVXQP1_S", "DUAL1"}) {
    const std::string base = std::string("qp/") + pair;
    const Problem p = with_factor(read(base + "_W.mtx"), read(base + "_B.mtx"));
    const Vector a = testkit::random_vector(p.b.n, rng);
    Vector x(p.b.m, 0.0);  // x = B*a
    for (std::size_t j = 0; j < p.b.n; ++j)
      for (std::uint64_t q = p.b.jc[j]; q < p.b.jc[j + 1]; ++q) x[p.b.ir[q]] += p.b.re[q] * a[j];
    const Vector y = constrained(p, x);
    EXPECT_LE(max_abs(y), 1e-10 * std::max(norm_inf_symmetric(p.w), 1.0) * max_abs(x)) << pair;
  }
}

TEST(ConstrainedProduct, WithoutEffectiveConstraintsIsTheHalfStoredProduct) {
  std::mt19937_64 rng(12);
  const Csc w = read("sym/494_bus.mtx");
  const Vector x = testkit::random_vector(w.n, rng);
  const Vector wx = halfstored(w, x);
  // k = 0: both projections copy their input, so y = W*x bit for bit.
  EXPECT_EQ(constrained({w, no_entries(w.n, 0), no_entries(0, 0)}, x), wx);
  // Columns without stored entries: the solves run but multiply nothing, so
  // y = W*x whatever R holds, even a zero diagonal whose solves give NaN.
  EXPECT_EQ(constrained({w, no_entries(w.n, 3), diagonal({0.0, -2.0, 1e300})}, x), wx);
  // No stored entries in W: y = 0.
  const Problem& p = problem("CVXQP1_S");
  EXPECT_EQ(constrained({no_entries(p.w.n, p.w.n), p.b, p.r}, testkit::random_vector(p.w.n, rng)),
            Vector(p.w.n, 0.0));
}

TEST(ConstrainedProduct, OrderZero) {
  EXPECT_TRUE(constrained({no_entries(0, 0), no_entries(0, 0), no_entries(0, 0)}, {}).empty());
  // Constraint columns with nowhere to act still need a valid factor.
  EXPECT_TRUE(constrained({no_entries(0, 0), no_entries(0, 2), diagonal({1, 1})}, {}).empty());
}

TEST(ConstrainedProduct, ZeroOnDiagonalOfFactorGivesIeeeValues) {
  // Values are never checked: a singular R yields inf/NaN, not an error.
  Problem p = small_problem();
  p.r.re = {0.0};
  const Vector y = constrained(p, {1, 1});
  ASSERT_EQ(y.size(), 2u);
  EXPECT_TRUE(!std::isfinite(y[0]) || !std::isfinite(y[1]));
}

TEST(ConstrainedProduct, IgnoresSpareRoomSurplusOfXAndExtraArguments) {
  std::mt19937_64 rng(41);
  const Problem& p = problem("CVXQP1_S");
  Vector x = testkit::random_vector(p.w.n, rng);
  const Vector y = constrained(p, x);
  // Junk past the stored entries of W, B and R is never read.
  EXPECT_EQ(constrained(p, x, 9), y);
  // Neither is x past its n-th element.
  Vector longer = x;
  longer.resize(x.size() + 5, std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(constrained(p, longer), y);

  standin::Array x_host = standin::make_dense(1, x.size(), x);  // a row works as well
  standin::Array w = testkit::to_host(p.w), b = testkit::to_host(p.b), r = testkit::to_host(p.r);
  standin::Array extra = standin::make_char("ignored");
  for (int nlhs : {0, 1}) {
    const standin::CallOutcome out =
        standin::call_module(module(), nlhs, {x_host.get(), w.get(), b.get(), r.get(), extra.get()});
    ASSERT_TRUE(out.ok) << out.error_message;
    EXPECT_EQ(standin::real_values(out.results[0].get()), y);
  }
}

// The result is fixed bit for bit by the order of operations: B'*x column by
// column (each sum from 0), the two solves, the subtraction column by column,
// the half-stored product, and the same projection again, as the kit's plain
// loops do them. Any reordering, fused multiply-add or wider intermediate
// shows up here on inputs of mixed magnitude.
TEST(ConstrainedProduct, FollowsTheFixedOrderOfOperations) {
  std::mt19937_64 rng(77);
  for (const char* name : {"CVXQP1_S", "QSHARE1B", "rect/lp_share1b.mtx"}) {
    const Problem& p = problem(name);
    const SparseView b = testkit::view_of(p.b), r = testkit::view_of(p.r);
    Vector x = testkit::random_vector(p.w.n, rng);
    for (std::size_t i = 0; i < x.size(); i += 3) x[i] *= 1e8;
    const Vector u = testkit::plain_constraint_projection(b, r, x.data());
    Vector q(p.w.n);
    testkit::plain_lower_symmetric_multiply(static_cast<std::int64_t>(p.w.n), testkit::view_of(p.w), u.data(),
                                            q.data());
    EXPECT_EQ(constrained(p, x), testkit::plain_constraint_projection(b, r, q.data())) << name;
  }
}

TEST(ConstrainedProduct, RejectsArgumentsItCannotRead) {
  testkit::HeldArrays hold;
  const Problem p = small_problem();
  const mxArray* x = hold(standin::make_dense(2, 1, {1, 1}));
  const mxArray* w = hold(testkit::to_host(p.w));
  const mxArray* b = hold(testkit::to_host(p.b));
  const mxArray* r = hold(testkit::to_host(p.r));
  // Two constraint columns, for the factors that fail only on their diagonals.
  const mxArray* b2 = hold(testkit::to_host(make_csc(2, 2, {0, 1, 2}, {0, 1}, {1, 1})));

  expect_rejections(module(), "Tintora:constrained_product:", {
      {"no arguments", {}, "wrongNumInputs"},
      {"three arguments", {x, w, b}, "wrongNumInputs"},
      // A second result would be left undefined in the caller's variable.
      {"two results", {x, w, b, r}, "wrongNumOutputs", 2},
      {"three arguments, two results", {x, w, b}, "wrongNumInputs", 2},
      {"two results, x wrong too", {w, w, b, r}, "wrongNumOutputs", 2},
      {"x sparse", {w, w, b, r}, "invalidX"},
      {"x complex", {hold(standin::make_dense(2, 1, {1, 1}, {1, 0})), w, b, r}, "invalidX"},
      {"x uint8", {hold(standin::make_numeric({2, 1}, mxUINT8_CLASS)), w, b, r}, "invalidX"},
      {"W dense", {x, hold(standin::make_dense(2, 2, {2, 1, 1, 3})), b, r}, "invalidW"},
      {"W complex", {x, hold(standin::make_sparse(2, 2, 1, true)), b, r}, "invalidW"},
      {"W sparse logical", {x, hold(standin::make_sparse(2, 2, 1, false, mxLOGICAL_CLASS)), b, r}, "invalidW"},
      {"W not square", {x, hold(standin::make_sparse(2, 1, 1)), b, r}, "nonSquareW"},
      {"x shorter than n", {hold(standin::make_dense(1, 1, {1})), w, b, r}, "shortX"},
      {"B dense", {x, w, hold(standin::make_dense(2, 1, {1, 0})), r}, "invalidB"},
      {"B complex", {x, w, hold(standin::make_sparse(2, 1, 1, true)), r}, "invalidB"},
      {"B with n + 1 rows", {x, w, hold(standin::make_sparse(3, 1, 1)), r}, "sizeMismatchB"},
      {"B with n - 1 rows", {x, w, hold(standin::make_sparse(1, 1, 1)), r}, "sizeMismatchB"},
      {"R dense", {x, w, b, hold(standin::make_dense(1, 1, {1}))}, "invalidR"},
      {"R complex", {x, w, b, hold(standin::make_sparse(1, 1, 1, true))}, "invalidR"},
      // kR > kB and kB > kR would overrun the scratch vectors.
      {"R larger than k", {x, w, b, hold(testkit::to_host(diagonal({1, 1})))}, "sizeMismatchR"},
      {"R smaller than k", {x, w, b2, r}, "sizeMismatchR"},
      {"R not square", {x, w, b, hold(standin::make_sparse(1, 2, 1))}, "sizeMismatchR"},
      {"R column empty", {x, w, b, hold(testkit::to_host(no_entries(1, 1)))}, "missingDiagonal"},
      {"R column ends above diagonal",
       {x, w, b2, hold(testkit::to_host(make_csc(2, 2, {0, 1, 2}, {0, 0}, {1, 1})))}, "missingDiagonal"},
      {"R lower triangular",
       {x, w, b2, hold(testkit::to_host(make_csc(2, 2, {0, 2, 3}, {0, 1, 1}, {1, 1, 1})))}, "missingDiagonal"},
      // Checked in position order: the first wrong argument is the one named.
      {"x and R both wrong", {w, w, b, hold(standin::make_dense(1, 1, {1}))}, "invalidX"},
      {"B and R both wrong", {x, w, hold(standin::make_dense(2, 1, {1, 0})), hold(standin::make_dense(1, 1, {1}))},
       "invalidB"},
  });
}

TEST(ConstrainedProduct, MessagesNameTheArgumentAndWhatCame) {
  const Problem p = small_problem();
  standin::Array x = standin::make_dense(2, 1, {1, 1});
  standin::Array w = testkit::to_host(p.w);
  // Three constraint columns; R's second column stops above its diagonal.
  standin::Array b = testkit::to_host(make_csc(2, 3, {0, 1, 2, 3}, {0, 1, 0}, {1, 1, 1}));
  standin::Array r = testkit::to_host(make_csc(3, 3, {0, 1, 2, 4}, {0, 0, 0, 2}, {1, 1, 1, 1}));
  EXPECT_EQ(standin::call_module(module(), 1, {x.get(), w.get(), b.get(), r.get()}).error_message,
            "R (argument 4) must end every column with its diagonal entry; "
            "column 2 ends in row 1.");
  standin::Array empty_column = testkit::to_host(make_csc(3, 3, {0, 1, 1, 2}, {0, 2}, {1, 1}));
  EXPECT_EQ(standin::call_module(module(), 1, {x.get(), w.get(), b.get(), empty_column.get()}).error_message,
            "R (argument 4) must end every column with its diagonal entry; "
            "column 2 stores no entries.");
  standin::Array r_small = testkit::to_host(diagonal({1, 1}));
  EXPECT_EQ(standin::call_module(module(), 1, {x.get(), w.get(), b.get(), r_small.get()}).error_message,
            "R (argument 4) must be 3-by-3 (k-by-k, k = columns of B); got size 2-by-2.");
  standin::Array dense_w = standin::make_dense(2, 2, {2, 1, 1, 3});
  EXPECT_EQ(standin::call_module(module(), 1, {x.get(), dense_w.get(), b.get(), r.get()}).error_message,
            "W (argument 2) must be a sparse real double matrix; "
            "got a dense double array of size 2-by-2.");
}

