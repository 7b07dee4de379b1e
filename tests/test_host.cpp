// The stand-in host, exercised through a probe module that misbehaves on
// request: errors unwind and release everything, leaks and out-of-order
// frees are seen, changed arguments are noticed.
#include <gtest/gtest.h>

#include "host/standin_host.h"
#include "tests/support/test_support.h"

namespace {

const standin::ModuleFile& probe() {
  static standin::ModuleFile module(std::string(TINTORA_FIXTURE_DIR) + "/host_probe" TINTORA_MEX_EXTENSION);
  return module;
}

standin::CallOutcome call_probe(double code, int nlhs = 1) {
  standin::Array arg = standin::make_scalar(code);
  return standin::call_module(probe(), nlhs, {arg.get()});
}

}  // namespace

TEST(StandinHost, OpensModuleAndReadsVersion) {
  const standin::VersionReport v = standin::read_version(probe());
  EXPECT_EQ(v.release, 0x2017Bu);
  EXPECT_EQ(v.target_api, 0x07300000u);
}

TEST(StandinHost, RefusesFilesWithoutBothExports) {
  EXPECT_THROW(standin::ModuleFile("/nonexistent/x" TINTORA_MEX_EXTENSION), std::runtime_error);
  // libmx is a shared library without the entry point.
  EXPECT_THROW(standin::ModuleFile("libmx.so"), std::runtime_error);
}

TEST(StandinHost, SuccessfulCallHandsOverResultAndRecordsFrees) {
  const standin::CallOutcome out = call_probe(0);
  ASSERT_TRUE(out.ok) << out.error_message;
  ASSERT_EQ(out.results.size(), 1u);
  EXPECT_EQ(standin::real_values(out.results[0].get()), std::vector<double>{42.0});
  EXPECT_EQ(out.scratch_blocks, 3u);
  EXPECT_TRUE(out.freed_in_allocation_order());
  EXPECT_EQ(out.leaked_blocks, 0u);
  EXPECT_EQ(out.stray_arrays, 0u);
  EXPECT_TRUE(out.arguments_unchanged);
}

TEST(StandinHost, ZeroRequestedResultsStillGetSlotZero) {
  const standin::CallOutcome out = call_probe(0, 0);
  ASSERT_TRUE(out.ok);
  ASSERT_EQ(out.results.size(), 1u);
  EXPECT_TRUE(out.results[0]);
}

TEST(StandinHost, ErrorsUnwindWithIdentifierAndReleaseEverything) {
  const standin::CallOutcome with_id = call_probe(2);
  EXPECT_FALSE(with_id.ok);
  EXPECT_EQ(with_id.error_id, "Tintora:host_probe:asked");
  EXPECT_EQ(with_id.error_message, "raised with 100% certainty");
  EXPECT_TRUE(with_id.results.empty());
  EXPECT_EQ(with_id.leaked_blocks, 0u);  // the host freed the two live blocks itself

  const standin::CallOutcome plain = call_probe(3);
  EXPECT_FALSE(plain.ok);
  EXPECT_EQ(plain.error_id, "");
  EXPECT_EQ(plain.error_message, "plain failure");
}

TEST(StandinHost, ReportsModuleFaults) {
  const standin::CallOutcome leak = call_probe(1);
  EXPECT_TRUE(leak.ok);
  EXPECT_EQ(leak.leaked_blocks, 1u);
  EXPECT_FALSE(leak.freed_in_allocation_order());

  const standin::CallOutcome reversed = call_probe(4);
  EXPECT_EQ(reversed.free_order, (std::vector<std::uint64_t>{1, 0}));
  EXPECT_FALSE(reversed.freed_in_allocation_order());

  EXPECT_FALSE(call_probe(5).arguments_unchanged);
  EXPECT_EQ(call_probe(6).stray_arrays, 1u);
}

TEST(StandinHost, ArraysRoundTrip) {
  tsupport::Csc a = tsupport::csc_from_triplets(3, 2, {{0, 0, 1, 0}, {2, 0, 2, 0}, {1, 1, 3, 0}}, false);
  standin::Array host = tsupport::to_host(a, 4);
  EXPECT_TRUE(mxIsSparse(host.get()));
  EXPECT_EQ(mxGetNzmax_730(host.get()), 7u);
  const tsupport::Csc back = tsupport::from_host(host.get());
  EXPECT_EQ(back.jc, a.jc);
  EXPECT_EQ(back.ir, a.ir);
  EXPECT_EQ(back.re, a.re);

  standin::Array copy = standin::copy_array(host.get());
  EXPECT_TRUE(standin::same_array(copy.get(), host.get()));
  mxGetPr(copy.get())[6] = 0.0;  // spare room counts too
  EXPECT_FALSE(standin::same_array(copy.get(), host.get()));

  standin::Array image = standin::make_numeric({4, 5, 1}, mxUINT8_CLASS);
  EXPECT_EQ(mxGetNumberOfDimensions_730(image.get()), 2u);  // trailing singleton dropped
  EXPECT_EQ(mxGetN(standin::make_numeric({2, 3, 4}, mxDOUBLE_CLASS).get()), 12u);
}

TEST(StandinHost, AllocationLimitRaisesOutOfMemory) {
  standin::set_allocation_limit(1 << 20);
  try {
    standin::make_numeric({1024, 1024}, mxDOUBLE_CLASS);
    ADD_FAILURE() << "no error";
  } catch (const standin::HostError& e) {
    EXPECT_EQ(e.identifier(), "Tintora:host:outOfMemory");
  }
  standin::set_allocation_limit(~std::size_t{0});
}

TEST(StandinHost, UnknownHostFunctionIsAnError) {
  mxArray* out[1] = {nullptr};
  try {
    standin::call_host_function("no_such_function", 1, out, 0, nullptr);
    ADD_FAILURE() << "no error";
  } catch (const standin::HostError& e) {
    EXPECT_EQ(e.identifier(), "Tintora:host:undefinedFunction");
  }
}
