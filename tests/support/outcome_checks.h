// What a module call must leave behind, as GoogleTest expectations. A
// success: no leak, no stray array, no argument changed, and every scratch
// block freed exactly once, in allocation order (whatever number of blocks
// the module chose to use). A rejection: nothing made at all.
#ifndef TINTORA_TESTS_SUPPORT_OUTCOME_CHECKS_H
#define TINTORA_TESTS_SUPPORT_OUTCOME_CHECKS_H

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/standin_host.h"

inline void expect_clean_success(const standin::CallOutcome& out) {
  EXPECT_TRUE(out.ok) << out.error_id << ": " << out.error_message;
  EXPECT_TRUE(out.freed_in_allocation_order()) << out.scratch_blocks << " blocks allocated, "
                                               << out.free_order.size() << " freed";
  EXPECT_EQ(out.leaked_blocks, 0u);
  EXPECT_EQ(out.invalid_frees, 0u);
  EXPECT_EQ(out.stray_arrays, 0u);
  EXPECT_TRUE(out.arguments_unchanged);
}

// A call a module must reject, and the last field of the identifier it must
// raise.
struct Rejection {
  const char* what;
  std::vector<const mxArray*> args;
  const char* reason;
  int results_requested = 1;
};

// Each call fails with the identifier `prefix` + reason and a message naming
// an argument (the host names the function), before anything is created or
// allocated, and leaves its arguments as they were.
inline void expect_rejections(const standin::ModuleFile& module, const std::string& prefix,
                              const std::vector<Rejection>& cases) {
  for (const Rejection& c : cases) {
    SCOPED_TRACE(c.what);
    const standin::CallOutcome out = standin::call_module(module, c.results_requested, c.args);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.error_id, prefix + c.reason);
    EXPECT_NE(out.error_message.find("rgument"), std::string::npos) << out.error_message;
    EXPECT_EQ(out.scratch_blocks, 0u);
    EXPECT_EQ(out.stray_arrays, 0u);
    EXPECT_TRUE(out.arguments_unchanged);
  }
}

#endif  // TINTORA_TESTS_SUPPORT_OUTCOME_CHECKS_H
