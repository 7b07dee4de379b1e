// rowcol_rescale through the stand-in host: T = diag(d1)*S*diag(d2) with S's
// structure, checked bit for bit against a dense reference built from the
// full matrix, and every argument error in its order of precedence.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "host/standin_host.h"
#include "testkit/files.h"
#include "testkit/host_arrays.h"
#include "testkit/sparse.h"

namespace {

using testkit::Csc;

const standin::ModuleFile& module() {
  static standin::ModuleFile file(testkit::mex_path("rowcol_rescale"));
  return file;
}

standin::CallOutcome rescale(const mxArray* s, const mxArray* d1, const mxArray* d2, int nlhs = 1) {
  return standin::call_module(module(), nlhs, {s, d1, d2});
}

standin::Array none() { return standin::make_dense(0, 0, {}); }

// Bitwise equality, so a sign of zero or a last-bit rounding difference shows.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void expect_same_bits(const std::vector<double>& got, const std::vector<double>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t k = 0; k < got.size(); ++k) {
    ASSERT_TRUE(same_bits(got[k], want[k])) << "at " << k << ": " << got[k] << " vs " << want[k];
  }
}

// The dense reference: every element of the full matrix scaled as
// (s * d1[i]) * d2[j]; an empty factor leaves its side alone.
std::vector<double> dense_reference(const Csc& s, const std::vector<double>& dense,
                                    const std::vector<double>& d1, const std::vector<double>& d2) {
  std::vector<double> out(dense);
  for (std::size_t j = 0; j < s.n; ++j) {
    for (std::size_t i = 0; i < s.m; ++i) {
      double& x = out[i + j * s.m];
      if (!d1.empty()) x = x * d1[i];
      if (!d2.empty()) x = x * d2[j];
    }
  }
  return out;
}

// Stored entries of `t` read off the dense reference at t's positions.
std::vector<double> at_positions(const Csc& t, const std::vector<double>& dense) {
  std::vector<double> values;
  for (std::size_t j = 0; j < t.n; ++j) {
    for (std::uint64_t p = t.jc[j]; p < t.jc[j + 1]; ++p) values.push_back(dense[t.ir[p] + j * t.m]);
  }
  return values;
}

// Calls the module and checks T against the dense reference: same shape and
// structure as S (explicit zeros included), values bit for bit, and a clean
// call (no scratch, nothing leaked, arguments untouched).
void expect_rescaled(const Csc& s, const mxArray* d1_arg, const mxArray* d2_arg,
                     const std::vector<double>& d1, const std::vector<double>& d2) {
  standin::Array s_arg = testkit::to_host(s);
  const standin::CallOutcome out = rescale(s_arg.get(), d1_arg, d2_arg);
  ASSERT_TRUE(out.ok) << out.error_message;
  EXPECT_EQ(out.scratch_blocks, 0u);
  EXPECT_EQ(out.stray_arrays, 0u);
  EXPECT_TRUE(out.arguments_unchanged);

  const mxArray* t_arg = out.results[0].get();
  ASSERT_TRUE(mxIsSparse(t_arg));
  EXPECT_EQ(mxIsComplex(t_arg), !s.im.empty());
  EXPECT_EQ(mxGetNzmax_730(t_arg), mxGetNzmax_730(s_arg.get()));
  const Csc t = testkit::from_host(t_arg);
  ASSERT_EQ(t.m, s.m);
  ASSERT_EQ(t.n, s.n);
  EXPECT_EQ(t.jc, s.jc);
  EXPECT_EQ(t.ir, s.ir);
  expect_same_bits(t.re, at_positions(t, dense_reference(s, testkit::dense_real(s), d1, d2)));
  if (!s.im.empty()) {
    expect_same_bits(t.im, at_positions(t, dense_reference(s, testkit::dense_imag(s), d1, d2)));
  }
}

// Factors that round: neither powers of two nor small integers.
std::vector<double> factors(std::size_t count, std::mt19937_64& rng) {
  std::vector<double> f = testkit::random_vector(count, rng);
  for (double& x : f) x = 3.0 * x + 0.1;
  return f;
}

// The four cases: rows and columns, rows only, columns only, neither.
void expect_all_four_cases(const Csc& s, std::mt19937_64& rng) {
  const std::vector<double> d1 = factors(s.m, rng);
  const std::vector<double> d2 = factors(s.n, rng);
  standin::Array d1_arg = standin::make_dense(s.m, 1, d1);
  standin::Array d2_arg = standin::make_dense(1, s.n, d2);
  standin::Array empty = none();
  {
    SCOPED_TRACE("rows and columns");
    expect_rescaled(s, d1_arg.get(), d2_arg.get(), d1, d2);
  }
  {
    SCOPED_TRACE("rows only");
    expect_rescaled(s, d1_arg.get(), empty.get(), d1, {});
  }
  {
    SCOPED_TRACE("columns only");
    expect_rescaled(s, empty.get(), d2_arg.get(), {}, d2);
  }
  {
    SCOPED_TRACE("neither");
    expect_rescaled(s, empty.get(), empty.get(), {}, {});
  }
}

std::size_t explicit_zeros(const Csc& s) {
  std::size_t zeros = 0;
  for (double x : s.re) zeros += x == 0.0;
  return zeros;
}

}  // namespace

TEST(RowcolRescale, WorkedExample) {
  // S = [1 0; 2 3], d1 = (10, 100), d2 = (1, 2).
  standin::Array s = standin::make_sparse_csc(2, 2, {0, 2, 3}, {0, 1, 1}, {1, 2, 3});
  standin::Array d1 = standin::make_dense(2, 1, {10, 100});
  standin::Array d2 = standin::make_dense(2, 1, {1, 2});
  const standin::CallOutcome out = rescale(s.get(), d1.get(), d2.get());
  ASSERT_TRUE(out.ok) << out.error_message;
  const Csc t = testkit::from_host(out.results[0].get());
  EXPECT_EQ(t.jc, (std::vector<std::uint64_t>{0, 2, 3}));
  EXPECT_EQ(t.ir, (std::vector<std::uint64_t>{0, 1, 1}));
  EXPECT_EQ(t.re, (std::vector<double>{10, 200, 600}));
  EXPECT_TRUE(t.im.empty());
}

// The last two hold more stored entries than the module's threshold for
// matrices larger than the cache (2^18), where it may switch to streaming
// stores: the reference must hold there too, with that path and without it.
TEST(RowcolRescale, FourCasesOnRandomMatrices) {
  std::mt19937_64 rng(4);
  const struct {
    std::size_t m, n;
    double density;
    bool complex;
  } shapes[] = {{60, 45, 0.15, false}, {37, 52, 0.2, true}, {900, 700, 0.5, false}, {700, 900, 0.5, true}};
  for (const auto& shape : shapes) {
    SCOPED_TRACE(std::string(shape.complex ? "random complex " : "random real ") +
                 std::to_string(shape.m) + "x" + std::to_string(shape.n));
    expect_all_four_cases(testkit::random_sparse(shape.m, shape.n, shape.density, rng, shape.complex), rng);
  }
}

TEST(RowcolRescale, FourCasesOnTestMatrices) {
  std::mt19937_64 rng(5);
  const struct {
    const char* file;
    bool has_explicit_zeros;
  } files[] = {
      {"unsym/west0479.mtx", true},     // badly scaled, explicit zeros
      {"unsym/fs_183_1.mtx", true},     // magnitudes from 1e-25 to 1e8
      {"complex/young1c.mtx", false},   // complex
      {"rect/lp_share1b.mtx", false},   // 117x253
      {"rect/well1033.mtx", false},     // 1033x320
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.file);
    const Csc s = testkit::read_matrix_market(testkit::testdata_path(f.file)).matrix;
    if (f.has_explicit_zeros) {
      ASSERT_GT(explicit_zeros(s), 0u);
    }
    expect_all_four_cases(s, rng);
  }
}

TEST(RowcolRescale, FactorShapesReadTheirFirstValues) {
  std::mt19937_64 rng(6);
  const Csc s = testkit::random_sparse(5, 4, 0.5, rng, true);
  const std::vector<double> d1 = factors(5, rng);
  const std::vector<double> d2 = factors(4, rng);

  // A 3-by-5 row-factor matrix and a 4-by-2 column-factor matrix: the larger
  // count matches, and only the first values in column-major order are used.
  std::vector<double> d1_matrix(d1);
  d1_matrix.resize(15, 1e300);
  std::vector<double> d2_matrix(d2);
  d2_matrix.resize(8, -1e300);
  const struct {
    const char* name;
    standin::Array d1, d2;
  } shapes[] = {
      {"columns", standin::make_dense(5, 1, d1), standin::make_dense(4, 1, d2)},
      {"rows", standin::make_dense(1, 5, d1), standin::make_dense(1, 4, d2)},
      {"matrices with more values", standin::make_dense(3, 5, d1_matrix),
       standin::make_dense(4, 2, d2_matrix)},
      // A complex factor is accepted and only its real part is used.
      {"complex factors", standin::make_dense(5, 1, d1, std::vector<double>(5, 7.0)),
       standin::make_dense(1, 4, d2, std::vector<double>(4, -7.0))},
  };
  for (const auto& shape : shapes) {
    SCOPED_TRACE(shape.name);
    expect_rescaled(s, shape.d1.get(), shape.d2.get(), d1, d2);
  }
}

TEST(RowcolRescale, ZeroFactorKeepsExplicitZeros) {
  std::mt19937_64 rng(7);
  const Csc s = testkit::random_sparse(30, 20, 0.3, rng, true);
  std::vector<double> d1 = factors(30, rng);
  std::vector<double> d2 = factors(20, rng);
  for (std::size_t i = 0; i < d1.size(); i += 3) d1[i] = 0.0;
  d2[4] = 0.0;
  d2[11] = -0.0;
  standin::Array d1_arg = standin::make_dense(30, 1, d1);
  standin::Array d2_arg = standin::make_dense(20, 1, d2);
  standin::Array empty = none();
  expect_rescaled(s, d1_arg.get(), d2_arg.get(), d1, d2);
  expect_rescaled(s, empty.get(), d2_arg.get(), {}, d2);

  // Everything scaled by zero: the full structure stays, all values zero.
  const standin::Array zeros = standin::make_dense(1, 30, std::vector<double>(30, 0.0));
  standin::Array s_arg = testkit::to_host(s);
  const standin::CallOutcome out = rescale(s_arg.get(), zeros.get(), empty.get());
  ASSERT_TRUE(out.ok) << out.error_message;
  const Csc t = testkit::from_host(out.results[0].get());
  EXPECT_EQ(t.nnz(), s.nnz());
  EXPECT_EQ(t.ir, s.ir);
  for (double x : t.re) EXPECT_EQ(x, 0.0);
  for (double x : t.im) EXPECT_EQ(x, 0.0);
}

TEST(RowcolRescale, EmptyShapes) {
  std::mt19937_64 rng(8);
  const std::vector<double> d1 = factors(6, rng);
  standin::Array d1_arg = standin::make_dense(6, 1, d1);
  standin::Array empty = none();

  // Zero columns: T is 6-by-0 with its single column pointer 0.
  expect_rescaled(testkit::no_entries(6, 0), d1_arg.get(), empty.get(), d1, {});

  // Columns but no stored entries.
  const std::vector<double> d2{2.5, -1.0, 3.0};
  standin::Array d2_arg = standin::make_dense(3, 1, d2);
  expect_rescaled(testkit::no_entries(6, 3), d1_arg.get(), d2_arg.get(), d1, d2);
}

TEST(RowcolRescale, SpareRoomIsKeptButNotWritten) {
  std::mt19937_64 rng(9);
  const Csc s = testkit::random_sparse(12, 9, 0.3, rng, true);
  standin::Array s_arg = testkit::to_host(s, 7);  // the host fills the spare room with junk
  standin::Array d1 = standin::make_dense(12, 1, factors(12, rng));
  standin::Array d2 = standin::make_dense(9, 1, factors(9, rng));
  standin::Array empty = none();

  const std::pair<const mxArray*, const mxArray*> cases[] = {
      {d1.get(), d2.get()}, {d1.get(), empty.get()}, {empty.get(), d2.get()}, {empty.get(), empty.get()}};
  for (const auto& [rows, columns] : cases) {
    const standin::CallOutcome out = rescale(s_arg.get(), rows, columns);
    ASSERT_TRUE(out.ok) << out.error_message;
    const mxArray* t = out.results[0].get();
    ASSERT_EQ(mxGetNzmax_730(t), s.nnz() + 7);
    EXPECT_EQ(testkit::from_host(t).ir, s.ir);
    // The new matrix's spare room is as the host created it: untouched.
    for (std::size_t p = s.nnz(); p < mxGetNzmax_730(t); ++p) {
      EXPECT_EQ(mxGetPr(t)[p], 0.0) << p;
      EXPECT_EQ(mxGetPi(t)[p], 0.0) << p;
      EXPECT_EQ(mxGetIr_730(t)[p], 0u) << p;
    }
  }
}

TEST(RowcolRescale, ZeroRequestedResultsStillFillSlotZero) {
  standin::Array s = standin::make_sparse_csc(2, 2, {0, 2, 3}, {0, 1, 1}, {1, 2, 3});
  standin::Array d1 = standin::make_dense(1, 2, {10, 100});
  standin::Array empty = none();
  const standin::CallOutcome out = rescale(s.get(), d1.get(), empty.get(), 0);
  ASSERT_TRUE(out.ok) << out.error_message;
  ASSERT_EQ(out.results.size(), 1u);
  ASSERT_TRUE(out.results[0]);
  EXPECT_EQ(standin::real_values(out.results[0].get()), (std::vector<double>{10, 200, 300}));
}

// Each case breaks its own check and, where possible, later ones too, so the
// order of precedence shows.
TEST(RowcolRescale, ErrorsInOrderOfPrecedence) {
  using standin::make_dense;
  using standin::make_numeric;
  const std::string sparse_only = "Input argument #1 must be of type sparse";
  const std::string full = "Input argument #2 & #3 must be of type full";
  const std::string rows = "Row multiplication dimension mismatch.";
  const std::string columns = "Column multiplication dimension mismatch.";
  const std::string double_matrix = "Input argument #1 must be of type double";
  const std::string double_factors = "Input argument #2 & #3 must be of type double";

  // S is 3-by-2 throughout.
  standin::Array s = standin::make_sparse_csc(3, 2, {0, 2, 3}, {0, 2, 1}, {1, 2, 3});
  standin::Array s_logical = standin::make_sparse(3, 2, 4, false, mxLOGICAL_CLASS);
  standin::Array s_dense = make_dense(3, 2, {1, 2, 3, 4, 5, 6});
  standin::Array d1 = make_dense(3, 1, {1, 2, 3});
  standin::Array d2 = make_dense(1, 2, {4, 5});
  standin::Array empty = none();
  standin::Array sparse_factor = standin::make_sparse_csc(3, 1, {0, 1}, {0}, {1});
  standin::Array too_long = make_dense(1, 4, {1, 2, 3, 4});
  standin::Array one_value = make_dense(1, 1, {2});
  standin::Array single_d1 = make_numeric({3, 1}, mxSINGLE_CLASS);
  standin::Array uint8_d2 = make_numeric({1, 2}, mxUINT8_CLASS);
  standin::Array char_d1 = standin::make_char("abc");
  standin::Array rows_by_0 = make_dense(3, 0, {});   // length 3, no values
  standin::Array zero_by_2 = make_dense(0, 2, {});   // length 2, no values
  standin::Array zero_by_3 = make_dense(0, 3, {});   // length 3, no values
  standin::Array three_d = make_numeric({3, 1, 0}, mxDOUBLE_CLASS);  // 3-by-0 seen as 2-D

  const struct {
    const char* name;
    int nlhs;
    std::vector<const mxArray*> args;
    std::string message;
  } cases[] = {
      {"no arguments", 1, {}, "Three input arguments required"},
      {"two arguments, two results", 2, {s.get(), d1.get()}, "Three input arguments required"},
      {"four arguments", 1, {s.get(), d1.get(), d2.get(), d2.get()}, "Three input arguments required"},
      {"two results, dense S", 2, {s_dense.get(), d1.get(), d2.get()}, "Too many output arguments."},
      {"dense S, sparse d1", 1, {s_dense.get(), sparse_factor.get(), d2.get()}, sparse_only},
      {"sparse d1, d2 too long", 1, {s.get(), sparse_factor.get(), too_long.get()}, full},
      {"sparse d2", 1, {s.get(), d1.get(), sparse_factor.get()}, full},
      {"d1 too long, d2 too long", 1, {s.get(), too_long.get(), too_long.get()}, rows},
      {"d1 a scalar", 1, {s.get(), one_value.get(), d2.get()}, rows},
      {"d1 a 2-vector (length of n)", 1, {s.get(), d2.get(), d2.get()}, rows},
      {"d2 too long, logical S", 1, {s_logical.get(), d1.get(), too_long.get()}, columns},
      {"d2 a 3-vector (length of m)", 1, {s.get(), empty.get(), d1.get()}, columns},
      {"logical S, single d1", 1, {s_logical.get(), single_d1.get(), d2.get()}, double_matrix},
      {"single d1, 0-by-2 d2", 1, {s.get(), single_d1.get(), zero_by_2.get()}, double_factors},
      {"char d1", 1, {s.get(), char_d1.get(), d2.get()}, double_factors},
      {"uint8 d2", 1, {s.get(), d1.get(), uint8_d2.get()}, double_factors},
      {"3-by-0 d1, 0-by-2 d2", 1, {s.get(), rows_by_0.get(), zero_by_2.get()}, rows},
      {"0-by-3 d1", 1, {s.get(), zero_by_3.get(), d2.get()}, rows},
      {"3-by-1-by-0 d1", 1, {s.get(), three_d.get(), empty.get()}, rows},
      {"0-by-2 d2", 1, {s.get(), d1.get(), zero_by_2.get()}, columns},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const standin::CallOutcome out = standin::call_module(module(), c.nlhs, c.args);
    EXPECT_FALSE(out.ok);
    const std::string id = c.message == double_matrix    ? "Tintora:rowcol_rescale:notDouble"
                           : c.message == double_factors ? "Tintora:rowcol_rescale:factorNotDouble"
                                                         : "";
    EXPECT_EQ(out.error_id, id);
    EXPECT_EQ(out.error_message, c.message);
    EXPECT_EQ(out.stray_arrays, 0u);  // nothing is created before the checks pass
    EXPECT_TRUE(out.arguments_unchanged);
  }
}
