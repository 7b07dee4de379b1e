// halfstored_product through the stand-in host: the wiring around the
// kernel (tests/test_kernels.cpp judges its arithmetic): the arguments reach
// it, the result's kind, shape and slot, and every argument it rejects.
#include <limits>

#include <gtest/gtest.h>

#include "host/standin_host.h"
#include "kernels/sparse_kernels.h"
#include "testkit/files.h"
#include "testkit/host_arrays.h"
#include "testkit/sparse.h"
#include "tests/support/outcome_checks.h"

using testkit::Csc;
using testkit::make_csc;

namespace {

const standin::ModuleFile& module() {
  static standin::ModuleFile file(testkit::mex_path("halfstored_product"));
  return file;
}

// Calls the module on well-formed arguments and returns y, checking what
// every successful call must do: one dense n-by-1 result, no leak, no stray
// arrays, arguments untouched.
std::vector<double> product(const Csc& w, const std::vector<double>& x, std::size_t extra_room = 0) {
  standin::Array x_host = testkit::column(x);
  standin::Array w_host = testkit::to_host(w, extra_room);
  const standin::CallOutcome out = standin::call_module(module(), 1, {x_host.get(), w_host.get()});
  expect_clean_success(out);
  if (!out.ok) return {};
  const mxArray* y = out.results[0].get();
  EXPECT_FALSE(mxIsSparse(y));
  EXPECT_TRUE(mxIsDouble(y) && !mxIsComplex(y));
  EXPECT_EQ(standin::dimensions(y), (std::vector<std::size_t>{w.m, 1}));
  return standin::real_values(y);
}

}  // namespace

// x as the vector, W's stored entries as the matrix (those above the
// diagonal too), n from W: bit for bit what the kernel gives on the same
// arrays.
TEST(HalfstoredProduct, GivesTheKernelsProductOfItsArguments) {
  std::mt19937_64 rng(23);
  std::vector<Csc> matrices = {testkit::test_matrix("sym/494_bus.mtx"), testkit::random_lower_symmetric(9, 0.3, rng),
                               make_csc(2, 2, {0, 2, 4}, {0, 1, 0, 1}, {2, 1, 1, 3})};
  for (const Csc& w : matrices) {
    const std::vector<double> x = testkit::random_vector(w.n, rng);
    std::vector<double> expected(w.n);
    lower_symmetric_multiply(static_cast<std::int64_t>(w.n), testkit::view_of(w), x.data(), expected.data());
    EXPECT_EQ(product(w, x), expected) << "n " << w.n;
  }
}

TEST(HalfstoredProduct, OrderZeroGivesAnEmptyColumn) {
  // An empty x is long enough; the result is still a 0-by-1 column.
  EXPECT_TRUE(product(make_csc(0, 0, {0}, {}, {}), {}).empty());
}

TEST(HalfstoredProduct, IgnoresSpareRoomAndSurplusOfX) {
  std::mt19937_64 rng(4);
  const Csc w = testkit::random_lower_symmetric(30, 0.2, rng);
  std::vector<double> x = testkit::random_vector(30, rng);
  const std::vector<double> y = product(w, x);
  // Junk past the stored entries is never read.
  EXPECT_EQ(product(w, x, 17), y);
  // Elements of x past the n-th are never read, and x's shape does not matter.
  std::vector<double> longer = x;
  longer.push_back(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(product(w, longer), y);
  standin::Array row = standin::make_dense(1, 30, x);
  standin::Array w_host = testkit::to_host(w);
  const standin::CallOutcome out = standin::call_module(module(), 1, {row.get(), w_host.get()});
  ASSERT_TRUE(out.ok);
  EXPECT_EQ(standin::real_values(out.results[0].get()), y);
}

TEST(HalfstoredProduct, FillsSlotZeroForNoneOrOneResultAndIgnoresExtraArguments) {
  standin::Array x = standin::make_dense(2, 1, {1, 1});
  standin::Array w = testkit::to_host(make_csc(2, 2, {0, 2, 3}, {0, 1, 1}, {2, 1, 3}));
  standin::Array extra = standin::make_char("ignored");
  for (int nlhs : {0, 1}) {
    const standin::CallOutcome out = standin::call_module(module(), nlhs, {x.get(), w.get(), extra.get()});
    ASSERT_TRUE(out.ok) << out.error_message;
    EXPECT_EQ(standin::real_values(out.results[0].get()), (std::vector<double>{3, 4}));
  }
}

TEST(HalfstoredProduct, RejectsArgumentsItCannotRead) {
  const Csc good_w = make_csc(2, 2, {0, 2, 3}, {0, 1, 1}, {2, 1, 3});
  testkit::HeldArrays hold;
  const mxArray* x = hold(standin::make_dense(2, 1, {1, 1}));
  const mxArray* w = hold(testkit::to_host(good_w));

  expect_rejections(module(), "Tintora:halfstored_product:", {
      {"no arguments", {}, "wrongNumInputs"},
      {"one argument", {x}, "wrongNumInputs"},
      // A second result would be left undefined in the caller's variable.
      {"two results", {x, w}, "wrongNumOutputs", 2},
      {"one argument, two results", {x}, "wrongNumInputs", 2},
      {"two results, x wrong too", {w, w}, "wrongNumOutputs", 2},
      {"x sparse", {w, w}, "invalidX"},
      {"x complex", {hold(standin::make_dense(2, 1, {1, 1}, {0, 1})), w}, "invalidX"},
      {"x single", {hold(standin::make_numeric({2, 1}, mxSINGLE_CLASS)), w}, "invalidX"},
      {"x char", {hold(standin::make_char("ab")), w}, "invalidX"},
      {"W dense", {x, hold(standin::make_dense(2, 2, {2, 1, 1, 3}))}, "invalidW"},
      {"W complex", {x, hold(standin::make_sparse(2, 2, 1, true))}, "invalidW"},
      {"W sparse logical", {x, hold(standin::make_sparse(2, 2, 1, false, mxLOGICAL_CLASS))}, "invalidW"},
      {"W not square", {x, hold(standin::make_sparse(2, 3, 1))}, "nonSquareW"},
      {"x shorter than n", {hold(standin::make_dense(1, 1, {1})), w}, "shortX"},
      {"x empty, n = 2", {hold(standin::make_dense(0, 0, {})), w}, "shortX"},
      // Checked in position order: x's kind comes before W's.
      {"x and W both wrong", {hold(standin::make_char("ab")), x}, "invalidX"},
  });
}

TEST(HalfstoredProduct, MessagesSayWhatWasExpectedAndWhatCame) {
  standin::Array x = standin::make_dense(1, 1, {1});
  standin::Array complex_w = standin::make_sparse(3, 3, 1, true);
  standin::Array w = testkit::to_host(make_csc(3, 3, {0, 1, 2, 3}, {0, 1, 2}, {1, 1, 1}));
  EXPECT_EQ(standin::call_module(module(), 1, {x.get(), complex_w.get()}).error_message,
            "W (argument 2) must be a sparse real double matrix; "
            "got a sparse complex double array of size 3-by-3.");
  EXPECT_EQ(standin::call_module(module(), 1, {x.get(), w.get()}).error_message,
            "x (argument 1) must hold at least 3 elements (the order of W); got 1.");
  // A shape of many dimensions is cut short with its count, never mid-word.
  std::vector<std::size_t> dims(40, 1);
  dims.back() = 2;
  standin::Array many_dims = standin::make_numeric(dims, mxSINGLE_CLASS);
  EXPECT_EQ(standin::call_module(module(), 1, {many_dims.get(), w.get()}).error_message,
            "x (argument 1) must be a dense real double array; "
            "got a dense single array of size 1-by-1-by-1-by-1-by-... (40 dimensions).");
}
