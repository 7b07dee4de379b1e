// What every successful module call must leave behind, as GoogleTest
// expectations: no leak, no stray array, no argument changed, and every
// scratch block freed exactly once, in allocation order (whatever number of
// blocks the module chose to use).
#ifndef TINTORA_TESTS_SUPPORT_OUTCOME_CHECKS_H
#define TINTORA_TESTS_SUPPORT_OUTCOME_CHECKS_H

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

#endif  // TINTORA_TESTS_SUPPORT_OUTCOME_CHECKS_H
