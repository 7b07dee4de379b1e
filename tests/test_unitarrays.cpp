// unitarrays through the stand-in host, and the host function "ones" it
// calls: each requested result is its own array, equal to what "ones" gives
// for the same arguments; errors from "ones" end the call unchanged.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/builtin_functions.h"
#include "host/standin_host.h"
#include "tests/support/test_support.h"

namespace {

using standin::Array;

const standin::ModuleFile& unitarrays() {
  static standin::ModuleFile module(tsupport::mex_path("unitarrays"));
  return module;
}

std::vector<const mxArray*> pointers(const std::vector<Array>& args) {
  std::vector<const mxArray*> out;
  for (const Array& a : args) out.push_back(a.get());
  return out;
}

Array scalar_of(mxClassID class_id, double value) {
  Array a = standin::make_numeric({1, 1}, class_id);
  void* data = mxGetData(a.get());
  switch (class_id) {
    case mxDOUBLE_CLASS: *static_cast<double*>(data) = value; break;
    case mxSINGLE_CLASS: *static_cast<float*>(data) = static_cast<float>(value); break;
    case mxINT8_CLASS: *static_cast<std::int8_t*>(data) = static_cast<std::int8_t>(value); break;
    case mxUINT8_CLASS: *static_cast<std::uint8_t*>(data) = static_cast<std::uint8_t>(value); break;
    case mxINT32_CLASS: *static_cast<std::int32_t*>(data) = static_cast<std::int32_t>(value); break;
    case mxINT64_CLASS: *static_cast<std::int64_t*>(data) = static_cast<std::int64_t>(value); break;
    case mxUINT64_CLASS: *static_cast<std::uint64_t*>(data) = static_cast<std::uint64_t>(value); break;
    case mxLOGICAL_CLASS: *static_cast<std::uint8_t*>(data) = value != 0; break;
    default: ADD_FAILURE() << "scalar_of: class " << class_id;
  }
  return a;
}

Array num(double v) { return standin::make_scalar(v); }
Array row(const std::vector<double>& v) { return standin::make_dense(1, v.size(), v); }
Array str(const std::string& s) { return standin::make_char(s); }

// What "ones" gives when called directly, as at the host's prompt.
Array direct_ones(const std::vector<Array>& args) {
  std::vector<mxArray*> raw;
  for (const Array& a : args) raw.push_back(a.get());
  mxArray* out[1] = {nullptr};
  standin::call_host_function("ones", 1, out, static_cast<int>(raw.size()), raw.data());
  return Array(out[0]);
}

struct Failure {
  std::string id, message;
};

Failure failure_of(const std::vector<Array>& args) {
  try {
    direct_ones(args);
  } catch (const standin::HostError& e) {
    return {e.identifier(), e.what()};
  }
  return {};
}

std::string error_of(const std::vector<Array>& args) { return failure_of(args).id; }

// Lowers the host's allocation limit for one test.
struct AllocationLimit {
  explicit AllocationLimit(std::size_t bytes) { standin::set_allocation_limit(bytes); }
  ~AllocationLimit() { standin::set_allocation_limit(~std::size_t{0}); }
};

// True when every element of the array is the value one of its class.
bool all_ones(const mxArray* a) {
  const std::size_t size = standin::element_size(mxGetClassID(a));
  std::vector<unsigned char> one(size, 0);
  switch (mxGetClassID(a)) {
    case mxDOUBLE_CLASS: { const double v = 1.0; std::memcpy(one.data(), &v, size); break; }
    case mxSINGLE_CLASS: { const float v = 1.0f; std::memcpy(one.data(), &v, size); break; }
    default: one[0] = 1; break;  // integers and logical, little-endian
  }
  const auto* bytes = static_cast<const unsigned char*>(mxGetData(a));
  for (std::size_t i = 0; i < mxGetNumberOfElements(a); ++i) {
    if (std::memcmp(bytes + i * size, one.data(), size) != 0) return false;
  }
  return true;
}

}  // namespace

// ---- The host function "ones", called directly ----------------------------

struct OnesCase {
  const char* what;
  std::function<std::vector<Array>()> args;
  std::vector<std::size_t> dims;  // expected, when it succeeds
  mxClassID class_id;
  const char* error_id;  // expected identifier, or null
};

TEST(HostOnes, SizesClassesAndRejections) {
  const double nan = std::nan("");
  const double inf = HUGE_VAL;
  const OnesCase cases[] = {
      {"no argument", [] { return std::vector<Array>{}; }, {1, 1}, mxDOUBLE_CLASS, nullptr},
      {"one size", [] { std::vector<Array> a; a.push_back(num(4)); return a; }, {4, 4}, mxDOUBLE_CLASS, nullptr},
      {"two sizes", [] { std::vector<Array> a; a.push_back(num(2)); a.push_back(num(3)); return a; }, {2, 3}, mxDOUBLE_CLASS, nullptr},
      {"three sizes", [] { std::vector<Array> a; a.push_back(num(2)); a.push_back(num(3)); a.push_back(num(4)); return a; }, {2, 3, 4}, mxDOUBLE_CLASS, nullptr},
      {"trailing singletons dropped", [] { std::vector<Array> a; a.push_back(num(2)); a.push_back(num(3)); a.push_back(num(1)); a.push_back(num(1)); return a; }, {2, 3}, mxDOUBLE_CLASS, nullptr},
      {"inner singleton kept", [] { std::vector<Array> a; a.push_back(num(2)); a.push_back(num(1)); a.push_back(num(3)); return a; }, {2, 1, 3}, mxDOUBLE_CLASS, nullptr},
      {"size vector", [] { std::vector<Array> a; a.push_back(row({3, 2, 2})); return a; }, {3, 2, 2}, mxDOUBLE_CLASS, nullptr},
      {"one-element size vector", [] { std::vector<Array> a; a.push_back(row({3})); return a; }, {3, 3}, mxDOUBLE_CLASS, nullptr},
      {"empty size vector", [] { std::vector<Array> a; a.push_back(standin::make_dense(0, 0, {})); return a; }, {0, 0}, mxDOUBLE_CLASS, nullptr},
      {"zero size", [] { std::vector<Array> a; a.push_back(num(0)); a.push_back(num(5)); return a; }, {0, 5}, mxDOUBLE_CLASS, nullptr},
      {"negative counts as 0", [] { std::vector<Array> a; a.push_back(num(-3)); a.push_back(num(2)); return a; }, {0, 2}, mxDOUBLE_CLASS, nullptr},
      {"negative n", [] { std::vector<Array> a; a.push_back(num(-1)); return a; }, {0, 0}, mxDOUBLE_CLASS, nullptr},
      {"negative in vector", [] { std::vector<Array> a; a.push_back(row({2, -7})); return a; }, {2, 0}, mxDOUBLE_CLASS, nullptr},
      {"integer-class sizes", [] { std::vector<Array> a; a.push_back(scalar_of(mxINT32_CLASS, 2)); a.push_back(scalar_of(mxUINT8_CLASS, 3)); return a; }, {2, 3}, mxDOUBLE_CLASS, nullptr},
      {"negative int8 size", [] { std::vector<Array> a; a.push_back(scalar_of(mxINT8_CLASS, -4)); a.push_back(num(3)); return a; }, {0, 3}, mxDOUBLE_CLASS, nullptr},
      {"single and logical sizes", [] { std::vector<Array> a; a.push_back(scalar_of(mxSINGLE_CLASS, 2)); a.push_back(scalar_of(mxLOGICAL_CLASS, 1)); return a; }, {2, 1}, mxDOUBLE_CLASS, nullptr},
      {"class only", [] { std::vector<Array> a; a.push_back(str("single")); return a; }, {1, 1}, mxSINGLE_CLASS, nullptr},
      {"double", [] { std::vector<Array> a; a.push_back(num(2)); a.push_back(str("double")); return a; }, {2, 2}, mxDOUBLE_CLASS, nullptr},
      {"single", [] { std::vector<Array> a; a.push_back(num(2)); a.push_back(num(3)); a.push_back(str("single")); return a; }, {2, 3}, mxSINGLE_CLASS, nullptr},
      {"int8", [] { std::vector<Array> a; a.push_back(num(3)); a.push_back(str("int8")); return a; }, {3, 3}, mxINT8_CLASS, nullptr},
      {"uint8", [] { std::vector<Array> a; a.push_back(row({2, 5})); a.push_back(str("uint8")); return a; }, {2, 5}, mxUINT8_CLASS, nullptr},
      {"int16", [] { std::vector<Array> a; a.push_back(num(2)); a.push_back(str("int16")); return a; }, {2, 2}, mxINT16_CLASS, nullptr},
      {"uint16", [] { std::vector<Array> a; a.push_back(num(2)); a.push_back(str("uint16")); return a; }, {2, 2}, mxUINT16_CLASS, nullptr},
      {"int32", [] { std::vector<Array> a; a.push_back(num(2)); a.push_back(str("int32")); return a; }, {2, 2}, mxINT32_CLASS, nullptr},
      {"uint32", [] { std::vector<Array> a; a.push_back(num(2)); a.push_back(str("uint32")); return a; }, {2, 2}, mxUINT32_CLASS, nullptr},
      {"int64", [] { std::vector<Array> a; a.push_back(num(2)); a.push_back(str("int64")); return a; }, {2, 2}, mxINT64_CLASS, nullptr},
      {"uint64", [] { std::vector<Array> a; a.push_back(num(1)); a.push_back(num(3)); a.push_back(str("uint64")); return a; }, {1, 3}, mxUINT64_CLASS, nullptr},
      {"logical", [] { std::vector<Array> a; a.push_back(num(2)); a.push_back(str("logical")); return a; }, {2, 2}, mxLOGICAL_CLASS, nullptr},
      {"empty of a class", [] { std::vector<Array> a; a.push_back(num(0)); a.push_back(str("int16")); return a; }, {0, 0}, mxINT16_CLASS, nullptr},

      {"fractional size", [] { std::vector<Array> a; a.push_back(num(2.5)); return a; }, {}, mxDOUBLE_CLASS, "Tintora:ones:nonIntegerSize"},
      {"negative fraction", [] { std::vector<Array> a; a.push_back(num(2)); a.push_back(num(-0.5)); return a; }, {}, mxDOUBLE_CLASS, "Tintora:ones:nonIntegerSize"},
      {"fraction in vector", [] { std::vector<Array> a; a.push_back(row({2, 1.5})); return a; }, {}, mxDOUBLE_CLASS, "Tintora:ones:nonIntegerSize"},
      {"NaN", [nan] { std::vector<Array> a; a.push_back(num(nan)); return a; }, {}, mxDOUBLE_CLASS, "Tintora:ones:nanSize"},
      {"NaN single", [nan] { std::vector<Array> a; a.push_back(num(1)); a.push_back(scalar_of(mxSINGLE_CLASS, nan)); return a; }, {}, mxDOUBLE_CLASS, "Tintora:ones:nanSize"},
      {"Inf", [inf] { std::vector<Array> a; a.push_back(num(2)); a.push_back(num(inf)); return a; }, {}, mxDOUBLE_CLASS, "Tintora:ones:infiniteSize"},
      {"-Inf", [inf] { std::vector<Array> a; a.push_back(row({-inf, 2})); return a; }, {}, mxDOUBLE_CLASS, "Tintora:ones:infiniteSize"},
      {"complex", [] { std::vector<Array> a; a.push_back(standin::make_dense(1, 1, {2}, {1})); return a; }, {}, mxDOUBLE_CLASS, "Tintora:ones:complexSize"},
      {"complex, zero imaginary part", [] { std::vector<Array> a; a.push_back(standin::make_dense(1, 1, {2}, {0})); return a; }, {}, mxDOUBLE_CLASS, "Tintora:ones:complexSize"},
      {"sparse", [] { std::vector<Array> a; a.push_back(standin::make_sparse_csc(1, 1, {0, 1}, {0}, {2})); return a; }, {}, mxDOUBLE_CLASS, "Tintora:ones:sparseSize"},
      {"char as size", [] { std::vector<Array> a; a.push_back(str("a")); a.push_back(num(2)); return a; }, {}, mxDOUBLE_CLASS, "Tintora:ones:nonNumericSize"},
      {"two class names", [] { std::vector<Array> a; a.push_back(str("double")); a.push_back(str("double")); return a; }, {}, mxDOUBLE_CLASS, "Tintora:ones:nonNumericSize"},
      {"unknown class", [] { std::vector<Array> a; a.push_back(num(2)); a.push_back(str("quad")); return a; }, {}, mxDOUBLE_CLASS, "Tintora:ones:unknownClass"},
      {"class names are exact", [] { std::vector<Array> a; a.push_back(str("Double")); return a; }, {}, mxDOUBLE_CLASS, "Tintora:ones:unknownClass"},
      {"empty class name", [] { std::vector<Array> a; a.push_back(num(2)); a.push_back(str("")); return a; }, {}, mxDOUBLE_CLASS, "Tintora:ones:unknownClass"},
      {"vector among sizes", [] { std::vector<Array> a; a.push_back(num(2)); a.push_back(row({3, 4})); return a; }, {}, mxDOUBLE_CLASS, "Tintora:ones:nonScalarSize"},
      {"empty among sizes", [] { std::vector<Array> a; a.push_back(num(2)); a.push_back(standin::make_dense(0, 0, {})); return a; }, {}, mxDOUBLE_CLASS, "Tintora:ones:nonScalarSize"},
      {"column size vector", [] { std::vector<Array> a; a.push_back(standin::make_dense(2, 1, {2, 3})); return a; }, {}, mxDOUBLE_CLASS, "Tintora:ones:sizeNotRowVector"},
      {"matrix size vector", [] { std::vector<Array> a; a.push_back(standin::make_dense(2, 2, {2, 3, 4, 5})); return a; }, {}, mxDOUBLE_CLASS, "Tintora:ones:sizeNotRowVector"},
      {"beyond any size", [] { std::vector<Array> a; a.push_back(num(1e30)); return a; }, {}, mxDOUBLE_CLASS, "Tintora:host:outOfMemory"},
      {"element count overflows", [] { std::vector<Array> a; a.push_back(num(4294967296.0)); a.push_back(num(4294967296.0)); return a; }, {}, mxDOUBLE_CLASS, "Tintora:host:outOfMemory"},
      {"byte count overflows", [] { std::vector<Array> a; a.push_back(scalar_of(mxUINT64_CLASS, 4611686018427387904.0)); a.push_back(str("double")); return a; }, {}, mxDOUBLE_CLASS, "Tintora:host:outOfMemory"},
  };
  for (const OnesCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Array> args = c.args();
    if (c.error_id) {
      EXPECT_EQ(error_of(args), c.error_id);
      continue;
    }
    Array a = direct_ones(args);
    ASSERT_TRUE(a);
    EXPECT_EQ(standin::dimensions(a.get()), c.dims);
    EXPECT_EQ(mxGetClassID(a.get()), c.class_id);
    EXPECT_FALSE(mxIsSparse(a.get()));
    EXPECT_FALSE(mxIsComplex(a.get()));
    EXPECT_TRUE(all_ones(a.get()));
  }
}

TEST(HostOnes, MessagesNameTheArgument) {
  std::vector<Array> args;
  args.push_back(num(2));
  args.push_back(num(2.5));
  try {
    direct_ones(args);
    ADD_FAILURE() << "no error";
  } catch (const standin::HostError& e) {
    EXPECT_EQ(e.identifier(), "Tintora:ones:nonIntegerSize");
    EXPECT_NE(std::string(e.what()).find("size argument 2"), std::string::npos) << e.what();
  }
}

TEST(HostOnes, AboveTheAllocationLimitIsOutOfMemory) {
  const AllocationLimit limit(1 << 20);
  std::vector<Array> args;
  args.push_back(num(1024));
  EXPECT_EQ(error_of(args), "Tintora:host:outOfMemory");  // 8 MiB of doubles
  args.push_back(str("uint8"));                          // 1 MiB of bytes fits exactly
  EXPECT_EQ(error_of(args), "");
}

// ---- The module --------------------------------------------------------------

TEST(Unitarrays, ZeroResultsCallNothing) {
  std::vector<Array> args;
  args.push_back(num(2));
  const standin::CallOutcome out = standin::call_module(unitarrays(), 0, pointers(args));
  ASSERT_TRUE(out.ok) << out.error_message;
  EXPECT_TRUE(out.host_calls.empty());
  ASSERT_EQ(out.results.size(), 1u);  // the host's slot 0, left empty
  EXPECT_FALSE(out.results[0]);
  EXPECT_EQ(out.stray_arrays, 0u);
}

TEST(Unitarrays, EachResultIsItsOwnArrayOfWhatOnesGives) {
  struct Case {
    const char* what;
    std::function<std::vector<Array>()> args;
  };
  const Case cases[] = {
      {"no arguments", [] { return std::vector<Array>{}; }},
      {"(2, 3)", [] { std::vector<Array> a; a.push_back(num(2)); a.push_back(num(3)); return a; }},
      {"size vector", [] { std::vector<Array> a; a.push_back(row({2, 1, 3})); return a; }},
      {"class name", [] { std::vector<Array> a; a.push_back(num(3)); a.push_back(num(2)); a.push_back(str("uint16")); return a; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Array> args = c.args();
    const Array expected = direct_ones(args);
    for (int nlhs : {1, 3}) {
      const standin::CallOutcome out = standin::call_module(unitarrays(), nlhs, pointers(args));
      ASSERT_TRUE(out.ok) << out.error_message;
      EXPECT_EQ(out.host_calls, std::vector<std::string>(static_cast<std::size_t>(nlhs), "ones"));
      ASSERT_EQ(out.results.size(), static_cast<std::size_t>(nlhs));
      for (int i = 0; i < nlhs; ++i) {
        ASSERT_TRUE(out.results[i]);
        EXPECT_TRUE(standin::same_array(out.results[i].get(), expected.get())) << "result " << i;
        for (int j = 0; j < i; ++j) EXPECT_NE(out.results[i].get(), out.results[j].get());
      }
      EXPECT_EQ(out.stray_arrays, 0u);
      EXPECT_TRUE(out.arguments_unchanged);
    }
  }
}

TEST(Unitarrays, ResultsAreIndependent) {
  std::vector<Array> args;
  args.push_back(num(2));
  const standin::CallOutcome out = standin::call_module(unitarrays(), 2, pointers(args));
  ASSERT_TRUE(out.ok) << out.error_message;
  mxGetPr(out.results[0].get())[0] = 7.0;
  EXPECT_EQ(standin::real_values(out.results[1].get()), (std::vector<double>{1, 1, 1, 1}));
}

TEST(Unitarrays, ErrorFromOnesEndsTheCallWithItsIdentifier) {
  std::vector<Array> args;
  args.push_back(num(2));
  args.push_back(num(2.5));
  const standin::CallOutcome out = standin::call_module(unitarrays(), 3, pointers(args));
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.error_id, "Tintora:ones:nonIntegerSize");
  EXPECT_EQ(out.error_message, failure_of(args).message);
  EXPECT_EQ(out.host_calls, std::vector<std::string>{"ones"});  // no call after the error
  EXPECT_TRUE(out.results.empty());
}

// A failure on a later call: the results already made are released by the
// host with the rest of the call, and nothing reaches the caller.
TEST(Unitarrays, LateErrorReleasesEarlierResults) {
  standin::HostFunction real;
  for (auto& [name, fn] : standin::detail::builtin_functions()) {
    if (name == "ones") real = fn;
  }
  ASSERT_TRUE(real);
  int calls = 0;
  standin::register_host_function("ones", [&](int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]) {
    if (++calls == 3) standin::raise("Tintora:ones:injected", "third call fails");
    real(nlhs, plhs, nrhs, prhs);
  });
  std::vector<Array> args;
  args.push_back(num(3));
  const standin::CallOutcome out = standin::call_module(unitarrays(), 4, pointers(args));
  standin::register_host_function("ones", real);

  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.error_id, "Tintora:ones:injected");
  EXPECT_EQ(out.error_message, "third call fails");
  EXPECT_EQ(out.host_calls.size(), 3u);
  EXPECT_TRUE(out.results.empty());
}
