// The sparse kernels called directly on plain arrays, against hand-worked
// examples, dense oracles and residuals.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "kernels/sparse_kernels.h"
#include "testkit/files.h"
#include "testkit/host_arrays.h"
#include "testkit/sparse.h"

using testkit::Csc;
using testkit::make_csc;

namespace {

std::vector<double> multiply(const Csc& w, const std::vector<double>& x) {
  std::vector<double> y(w.n, std::numeric_limits<double>::quiet_NaN());
  lower_symmetric_multiply(static_cast<std::int64_t>(w.n), testkit::view_of(w), x.data(), y.data());
  return y;
}

double max_abs(const std::vector<double>& v) {
  double m = 0;
  for (double x : v) m = std::max(m, std::fabs(x));
  return m;
}

}  // namespace

TEST(LowerSymmetricMultiply, WorkedExample) {
  // [2 1; 1 3] by its lower half, x = (1, 1).
  EXPECT_EQ(multiply(make_csc(2, 2, {0, 2, 3}, {0, 1, 1}, {2, 1, 3}), {1, 1}),
            (std::vector<double>{3, 4}));
}

TEST(LowerSymmetricMultiply, EdgeCases) {
  struct Case {
    const char* what;
    Csc w;
    std::vector<double> x, expected;
  };
  const Case cases[] = {
      // Column 1 stores nothing: y[1] keeps only what column 0 scattered.
      {"empty column", make_csc(2, 2, {0, 2, 2}, {0, 1}, {2, 5}), {1, 10}, {52, 5}},
      // Column 0 lacks its diagonal: its entry acts twice, no diagonal term.
      {"no diagonal", make_csc(2, 2, {0, 1, 2}, {1, 1}, {4, 3}), {1, 2}, {8, 10}},
      // Full storage: the off-diagonal pair acts twice each.
      {"full storage doubles", make_csc(2, 2, {0, 2, 4}, {0, 1, 0, 1}, {2, 1, 1, 3}), {1, 1}, {4, 5}},
      // Diagonal stored after an entry above it still counts once.
      {"diagonal not first", make_csc(2, 2, {0, 1, 3}, {0, 0, 1}, {2, 1, 3}), {1, 1}, {3, 4}},
      {"no entries", make_csc(3, 3, {0, 0, 0, 0}, {}, {}), {1, 2, 3}, {0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(multiply(c.w, c.x), c.expected) << c.what;
}

TEST(LowerSymmetricMultiply, OrderZeroTouchesNothing) {
  double y = 7.0;
  SparseView empty{};
  lower_symmetric_multiply(0, empty, nullptr, &y);
  EXPECT_EQ(y, 7.0);
}

TEST(LowerSymmetricMultiply, NegativeZeroBecomesPositiveZero) {
  const std::vector<double> y = multiply(make_csc(2, 2, {0, 1, 2}, {0, 1}, {1, 1}), {-0.0, 5});
  EXPECT_FALSE(std::signbit(y[0]));
  EXPECT_EQ(y[1], 5.0);
}

TEST(LowerSymmetricMultiply, ExactOnIntegerMatrix) {
  // Integer matrix and integer x: the dense product is exact, so equality is the oracle.
  Csc w = testkit::test_matrix("sym/Trefethen_500.mtx");
  std::vector<double> x(w.n);
  for (std::size_t i = 0; i < w.n; ++i) x[i] = static_cast<double>(static_cast<int>(i % 7) - 3);
  EXPECT_EQ(multiply(w, x), testkit::dense_product(testkit::dense_symmetric_from_lower(w), w.n, x));
}

TEST(LowerSymmetricMultiply, MatchesDenseProduct) {
  std::mt19937_64 rng(11);
  const char* files[] = {"sym/bcsstk01.mtx", "sym/494_bus.mtx", "sym/bcsstk02.mtx", "sym/gr_30_30.mtx"};
  for (const char* file : files) {
    Csc w = testkit::test_matrix(file);
    const std::vector<double> x = testkit::random_vector(w.n, rng);
    const std::vector<double> dense = testkit::dense_symmetric_from_lower(w);
    const std::vector<double> y = multiply(w, x), expected = testkit::dense_product(dense, w.n, x);
    const double scale = max_abs(dense) * w.n * 1e-14;
    for (std::size_t i = 0; i < w.n; ++i) ASSERT_NEAR(y[i], expected[i], scale) << file << " row " << i;
  }
  for (std::size_t n : {1, 7, 60, 300}) {
    Csc w = testkit::random_lower_symmetric(n, 0.1, rng);
    const std::vector<double> x = testkit::random_vector(n, rng);
    const std::vector<double> y = multiply(w, x), expected = testkit::dense_product(testkit::dense_symmetric_from_lower(w), n, x);
    for (std::size_t i = 0; i < n; ++i) ASSERT_NEAR(y[i], expected[i], 1e-12 * n) << "n " << n;
  }
}

// x1*W10 is not representable; a fused multiply-add keeps the bits that
// rounding drops and turns the exact 0 into 2^-60.
TEST(FloatingPointContract, KernelsDoNotFuseMultiplyAdd) {
  const double e = std::ldexp(1.0, -30);
  const std::vector<double> y =
      multiply(make_csc(2, 2, {0, 2, 3}, {0, 1, 1}, {-(1 + 2 * e), 1 + e, 0}), {1, 1 + e});
  EXPECT_EQ(y[0], 0.0);
}

namespace {
// R = [2 1; 0 4]
Csc small_r() { return make_csc(2, 2, {0, 1, 3}, {0, 0, 1}, {2, 1, 4}); }
}  // namespace

TEST(TriangularSolves, WorkedExample) {
  Csc r = small_r();
  const SparseView view = testkit::view_of(r);
  const double b[2] = {2, 9};
  double z[2], w[2];
  solve_upper_transposed(2, view, b, z);
  solve_upper(2, view, z, w);
  EXPECT_EQ(z[0], 1.0);
  EXPECT_EQ(z[1], 2.0);
  EXPECT_EQ(w[0], 0.25);
  EXPECT_EQ(w[1], 0.5);
}

TEST(TriangularSolves, OrderZeroTouchesNothing) {
  SparseView empty{};
  double z = 3.0, w = 4.0;
  solve_upper_transposed(0, empty, nullptr, &z);
  solve_upper(0, empty, nullptr, &w);
  EXPECT_EQ(z, 3.0);
  EXPECT_EQ(w, 4.0);
}

TEST(TriangularSolves, DiagonalFactorDividesOnce) {
  Csc r = make_csc(3, 3, {0, 1, 2, 3}, {0, 1, 2}, {2, -4, 0.5});
  const SparseView view = testkit::view_of(r);
  const double b[3] = {1, 2, 3};
  double z[3], w[3];
  solve_upper_transposed(3, view, b, z);
  solve_upper(3, view, z, w);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(z[i], b[i] / r.re[i]);
    EXPECT_EQ(w[i], z[i] / r.re[i]);
  }
}

TEST(TriangularSolves, ZeroDiagonalGivesIeeeValues) {
  // Zero on the diagonal: IEEE division, no check.
  Csc zero = make_csc(1, 1, {0, 1}, {0}, {0});
  const double b[1] = {1};
  double z[1], w[1];
  solve_upper_transposed(1, testkit::view_of(zero), b, z);
  solve_upper(1, testkit::view_of(zero), b, w);
  EXPECT_TRUE(std::isinf(z[0]));
  EXPECT_TRUE(std::isinf(w[0]));
}

TEST(TriangularSolves, ResidualsOnRandomFactors) {
  std::mt19937_64 rng(5);
  for (std::size_t k : {1, 5, 40, 200}) {
    // Upper triangle with a diagonal kept away from zero.
    Csc r = testkit::transpose(testkit::random_lower_symmetric(k, 0.2, rng));
    const std::vector<double> b = testkit::random_vector(k, rng);
    std::vector<double> z(k), w(k);
    const SparseView view = testkit::view_of(r);
    solve_upper_transposed(static_cast<std::int64_t>(k), view, b.data(), z.data());
    solve_upper(static_cast<std::int64_t>(k), view, z.data(), w.data());
    // Substitution is backward stable: each residual is small against the
    // sum of the magnitudes that formed it.
    const std::vector<double> dense = testkit::dense_real(r);
    for (std::size_t i = 0; i < k; ++i) {
      double rt_z = 0, rt_z_size = 0, r_w = 0, r_w_size = 0;  // (R'z)[i] and (R w)[i]
      for (std::size_t j = 0; j < k; ++j) {
        rt_z += dense[i * k + j] * z[j];
        rt_z_size += std::fabs(dense[i * k + j] * z[j]);
        r_w += dense[j * k + i] * w[j];
        r_w_size += std::fabs(dense[j * k + i] * w[j]);
      }
      ASSERT_LE(std::fabs(rt_z - b[i]), 1e-13 * (rt_z_size + std::fabs(b[i]))) << "k " << k;
      ASSERT_LE(std::fabs(r_w - z[i]), 1e-13 * (r_w_size + std::fabs(z[i]))) << "k " << k;
    }
  }
}
