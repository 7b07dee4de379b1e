// The stand-in host, exercised through a probe module that misbehaves on
// request: errors unwind and release everything, leaks and out-of-order
// frees are seen, changed arguments are noticed.
#ifndef _WIN32
#include <link.h>  // ELF program headers: the TLS model check below
#endif

#include <gtest/gtest.h>

#include <string>

#include "host/standin_host.h"
#include "testkit/files.h"
#include "testkit/host_arrays.h"
#include "testkit/sparse.h"

namespace {

const standin::ModuleFile& probe() {
  static standin::ModuleFile module(std::string(TINTORA_FIXTURE_DIR) + "/host_probe" TINTORA_MEX_EXTENSION);
  return module;
}

standin::CallOutcome call_probe(double code, int nlhs = 1, const standin::CallOptions& options = {}) {
  standin::Array arg = standin::make_scalar(code);
  return standin::call_module(probe(), nlhs, {arg.get()}, options);
}

#ifndef _WIN32
// Whether the loaded library whose file name ends in `name` asks for static
// TLS, which a library loaded later by dlopen may not get.
bool wants_static_tls(const std::string& name) {
  struct Query {
    std::string name;
    bool found = false;
    bool static_tls = false;
  } query{"/" + name};
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        auto& q = *static_cast<Query*>(data);
        const std::string path = info->dlpi_name;
        if (path.size() < q.name.size() || path.compare(path.size() - q.name.size(), q.name.size(), q.name) != 0) {
          return 0;
        }
        q.found = true;
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          if (info->dlpi_phdr[i].p_type != PT_DYNAMIC) continue;
          auto* entry = reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
          for (; entry->d_tag != DT_NULL; ++entry) {
            if (entry->d_tag == DT_FLAGS && (entry->d_un.d_val & DF_STATIC_TLS)) q.static_tls = true;
          }
        }
        return 1;
      },
      &query);
  EXPECT_TRUE(query.found) << name << " is not loaded";
  return query.static_tls;
}
#endif

}  // namespace

TEST(StandinHost, OpensModuleAndReadsVersion) {
  const standin::VersionReport v = standin::read_version(probe());
  EXPECT_EQ(v.release, unsigned{TINTORA_RELEASE_TAG});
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
  testkit::Csc a = testkit::csc_from_triplets(3, 2, {{0, 0, 1, 0}, {2, 0, 2, 0}, {1, 1, 3, 0}}, false);
  standin::Array host = testkit::to_host(a, 4);
  EXPECT_TRUE(mxIsSparse(host.get()));
  EXPECT_EQ(mxGetNzmax_730(host.get()), 7u);
  const testkit::Csc back = testkit::from_host(host.get());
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

#ifndef _WIN32  // ELF dynamic sections; a DLL has no such flag
// A host such as a scripting language loads the module, and with it libmx
// and libmex, by dlopen; a library that asks for static TLS may then fail to
// load.
TEST(StandinHost, LibrariesLoadByDlopen) {
  EXPECT_FALSE(wants_static_tls("libmx.so"));
  EXPECT_FALSE(wants_static_tls("libmex.so"));
}
#endif

// A host function makes an array during one module call and destroys it
// inside a nested call, which then throws something that is not an
// exception. The array leaves the outer call's record (no stray, no second
// free when the outer call's arrays are released) and the outer call's
// scope comes back for what it makes next.
TEST(StandinHost, NestedCallDestroysAnArrayOfTheOuterCall) {
  for (const bool outer_fails : {false, true}) {
    SCOPED_TRACE(outer_fails ? "outer call fails" : "outer call succeeds");
    bool nested_running = false;
    mxArray* made_outside = nullptr;
    standin::CallOutcome nested;
    const standin::HostFunction ones = standin::register_host_function("ones", [&](int, mxArray* plhs[], int, const mxArray* const[]) {
      if (nested_running) {
        mxDestroyArray(made_outside);
        throw 42;
      }
      made_outside = mxCreateDoubleMatrix_730(1, 1, mxREAL);
      nested_running = true;
      nested = call_probe(7, 1, {false});
      nested_running = false;
      mxCreateDoubleMatrix_730(2, 2, mxREAL);  // never returned
      if (outer_fails) standin::raise("Tintora:test:outer", "outer call fails");
      plhs[0] = standin::make_scalar(1).release();
    });
    const standin::CallOutcome outer = call_probe(7);
    standin::register_host_function("ones", ones);

    EXPECT_FALSE(nested.ok);
    EXPECT_EQ(nested.error_id, "Tintora:host:unexpectedException");
    EXPECT_EQ(nested.error_message, "The module threw something that is not an exception.");
    EXPECT_EQ(outer.ok, !outer_fails);
    if (outer_fails) {
      EXPECT_EQ(outer.error_id, "Tintora:test:outer");
    } else {
      EXPECT_EQ(outer.stray_arrays, 1u);  // the 2-by-2 only
      ASSERT_EQ(outer.results.size(), 1u);
      EXPECT_EQ(standin::real_values(outer.results[0].get()), std::vector<double>{1.0});
    }
  }
}
