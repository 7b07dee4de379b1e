// unitarrays through the stand-in host, and the host function "ones" it
// calls: each requested result is its own array, equal to what "ones" gives
// for the same arguments; errors from "ones" end the call unchanged.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/standin_host.h"
#include "testkit/files.h"
#include "testkit/host_arrays.h"

namespace {

using standin::Array;
using testkit::arrays;
using testkit::pointers;

const standin::ModuleFile& unitarrays() {
  static standin::ModuleFile module(testkit::mex_path("unitarrays"));
  return module;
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
  std::vector<Array> args;
  std::vector<std::size_t> dims;  // expected, when it succeeds
  mxClassID class_id;
  const char* error_id;  // expected identifier, or null
};

TEST(HostOnes, SizesClassesAndRejections) {
  const double nan = std::nan("");
  const double inf = HUGE_VAL;
  const OnesCase cases[] = {
      {"no argument", arrays(), {1, 1}, mxDOUBLE_CLASS, nullptr},
      {"one size", arrays(num(4)), {4, 4}, mxDOUBLE_CLASS, nullptr},
      {"two sizes", arrays(num(2), num(3)), {2, 3}, mxDOUBLE_CLASS, nullptr},
      {"three sizes", arrays(num(2), num(3), num(4)), {2, 3, 4}, mxDOUBLE_CLASS, nullptr},
      {"trailing singletons dropped", arrays(num(2), num(3), num(1), num(1)), {2, 3}, mxDOUBLE_CLASS, nullptr},
      {"inner singleton kept", arrays(num(2), num(1), num(3)), {2, 1, 3}, mxDOUBLE_CLASS, nullptr},
      {"size vector", arrays(row({3, 2, 2})), {3, 2, 2}, mxDOUBLE_CLASS, nullptr},
      {"one-element size vector", arrays(row({3})), {3, 3}, mxDOUBLE_CLASS, nullptr},
      {"empty size vector", arrays(standin::make_dense(0, 0, {})), {0, 0}, mxDOUBLE_CLASS, nullptr},
      {"zero size", arrays(num(0), num(5)), {0, 5}, mxDOUBLE_CLASS, nullptr},
      {"negative counts as 0", arrays(num(-3), num(2)), {0, 2}, mxDOUBLE_CLASS, nullptr},
      {"negative n", arrays(num(-1)), {0, 0}, mxDOUBLE_CLASS, nullptr},
      {"negative in vector", arrays(row({2, -7})), {2, 0}, mxDOUBLE_CLASS, nullptr},
      {"class only", arrays(str("single")), {1, 1}, mxSINGLE_CLASS, nullptr},
      {"double", arrays(num(2), str("double")), {2, 2}, mxDOUBLE_CLASS, nullptr},
      {"single", arrays(num(2), num(3), str("single")), {2, 3}, mxSINGLE_CLASS, nullptr},
      {"int8", arrays(num(3), str("int8")), {3, 3}, mxINT8_CLASS, nullptr},
      {"uint8", arrays(row({2, 5}), str("uint8")), {2, 5}, mxUINT8_CLASS, nullptr},
      {"int16", arrays(num(2), str("int16")), {2, 2}, mxINT16_CLASS, nullptr},
      {"uint16", arrays(num(2), str("uint16")), {2, 2}, mxUINT16_CLASS, nullptr},
      {"int32", arrays(num(2), str("int32")), {2, 2}, mxINT32_CLASS, nullptr},
      {"uint32", arrays(num(2), str("uint32")), {2, 2}, mxUINT32_CLASS, nullptr},
      {"int64", arrays(num(2), str("int64")), {2, 2}, mxINT64_CLASS, nullptr},
      {"uint64", arrays(num(1), num(3), str("uint64")), {1, 3}, mxUINT64_CLASS, nullptr},
      {"logical", arrays(num(2), str("logical")), {2, 2}, mxLOGICAL_CLASS, nullptr},
      {"empty of a class", arrays(num(0), str("int16")), {0, 0}, mxINT16_CLASS, nullptr},

      {"fractional size", arrays(num(2.5)), {}, mxDOUBLE_CLASS, "Tintora:ones:nonIntegerSize"},
      {"negative fraction", arrays(num(2), num(-0.5)), {}, mxDOUBLE_CLASS, "Tintora:ones:nonIntegerSize"},
      {"fraction in vector", arrays(row({2, 1.5})), {}, mxDOUBLE_CLASS, "Tintora:ones:nonIntegerSize"},
      {"NaN", arrays(num(nan)), {}, mxDOUBLE_CLASS, "Tintora:ones:nonIntegerSize"},
      {"Inf", arrays(num(2), num(inf)), {}, mxDOUBLE_CLASS, "Tintora:ones:nonIntegerSize"},
      {"-Inf", arrays(row({-inf, 2})), {}, mxDOUBLE_CLASS, "Tintora:ones:nonIntegerSize"},
      {"integer-class size", arrays(scalar_of(mxINT32_CLASS, 2), num(3)), {}, mxDOUBLE_CLASS, "Tintora:ones:invalidSize"},
      {"single size", arrays(num(1), scalar_of(mxSINGLE_CLASS, 2)), {}, mxDOUBLE_CLASS, "Tintora:ones:invalidSize"},
      {"complex", arrays(standin::make_dense(1, 1, {2}, {1})), {}, mxDOUBLE_CLASS, "Tintora:ones:invalidSize"},
      {"complex, zero imaginary part", arrays(standin::make_dense(1, 1, {2}, {0})), {}, mxDOUBLE_CLASS, "Tintora:ones:invalidSize"},
      {"sparse", arrays(standin::make_sparse_csc(1, 1, {0, 1}, {0}, {2})), {}, mxDOUBLE_CLASS, "Tintora:ones:invalidSize"},
      {"char as size", arrays(str("a"), num(2)), {}, mxDOUBLE_CLASS, "Tintora:ones:invalidSize"},
      {"two class names", arrays(str("double"), str("double")), {}, mxDOUBLE_CLASS, "Tintora:ones:invalidSize"},
      {"unknown class", arrays(num(2), str("quad")), {}, mxDOUBLE_CLASS, "Tintora:ones:unknownClass"},
      {"class names are exact", arrays(str("Double")), {}, mxDOUBLE_CLASS, "Tintora:ones:unknownClass"},
      {"empty class name", arrays(num(2), str("")), {}, mxDOUBLE_CLASS, "Tintora:ones:unknownClass"},
      {"vector among sizes", arrays(num(2), row({3, 4})), {}, mxDOUBLE_CLASS, "Tintora:ones:invalidSize"},
      {"empty among sizes", arrays(num(2), standin::make_dense(0, 0, {})), {}, mxDOUBLE_CLASS, "Tintora:ones:invalidSize"},
      {"column size vector", arrays(standin::make_dense(2, 1, {2, 3})), {}, mxDOUBLE_CLASS, "Tintora:ones:invalidSize"},
      {"matrix size vector", arrays(standin::make_dense(2, 2, {2, 3, 4, 5})), {}, mxDOUBLE_CLASS, "Tintora:ones:invalidSize"},
      {"beyond any size", arrays(num(1e30)), {}, mxDOUBLE_CLASS, "Tintora:host:outOfMemory"},
      {"element count overflows", arrays(num(4294967296.0), num(4294967296.0)), {}, mxDOUBLE_CLASS, "Tintora:host:outOfMemory"},
      {"byte count overflows", arrays(num(4611686018427387904.0), str("double")), {}, mxDOUBLE_CLASS, "Tintora:host:outOfMemory"},
  };
  for (const OnesCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Array>& args = c.args;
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
  const std::vector<Array> args = arrays(num(2), num(2.5));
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
  std::vector<Array> args = arrays(num(1024));
  EXPECT_EQ(error_of(args), "Tintora:host:outOfMemory");  // 8 MiB of doubles
  args.push_back(str("uint8"));                          // 1 MiB of bytes fits exactly
  EXPECT_EQ(error_of(args), "");
}

// ---- The module --------------------------------------------------------------

TEST(Unitarrays, ZeroResultsCallNothing) {
  const std::vector<Array> args = arrays(num(2));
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
    std::vector<Array> args;
  };
  const Case cases[] = {
      {"no arguments", arrays()},
      {"(2, 3)", arrays(num(2), num(3))},
      {"size vector", arrays(row({2, 1, 3}))},
      {"class name", arrays(num(3), num(2), str("uint16"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Array>& args = c.args;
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
  const std::vector<Array> args = arrays(num(2));
  const standin::CallOutcome out = standin::call_module(unitarrays(), 2, pointers(args));
  ASSERT_TRUE(out.ok) << out.error_message;
  mxGetPr(out.results[0].get())[0] = 7.0;
  EXPECT_EQ(standin::real_values(out.results[1].get()), (std::vector<double>{1, 1, 1, 1}));
}

TEST(Unitarrays, ErrorFromOnesEndsTheCallWithItsIdentifier) {
  const std::vector<Array> args = arrays(num(2), num(2.5));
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
  int calls = 0;
  standin::HostFunction real;
  real = standin::register_host_function("ones", [&](int nlhs, mxArray* plhs[], int nrhs, const mxArray* const prhs[]) {
    if (++calls == 3) standin::raise("Tintora:ones:injected", "third call fails");
    real(nlhs, plhs, nrhs, prhs);
  });
  ASSERT_TRUE(real);
  const std::vector<Array> args = arrays(num(3));
  const standin::CallOutcome out = standin::call_module(unitarrays(), 4, pointers(args));
  standin::register_host_function("ones", real);

  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.error_id, "Tintora:ones:injected");
  EXPECT_EQ(out.error_message, "third call fails");
  EXPECT_EQ(out.host_calls.size(), 3u);
  EXPECT_TRUE(out.results.empty());
}
