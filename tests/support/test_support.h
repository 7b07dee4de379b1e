// The test kit under the name the tests used before it moved to testkit/;
// kept only until the last of them include the kit's headers directly.
#ifndef TINTORA_TESTS_SUPPORT_TEST_SUPPORT_H
#define TINTORA_TESTS_SUPPORT_TEST_SUPPORT_H

#include "testkit/files.h"
#include "testkit/host_arrays.h"
#include "testkit/references.h"
#include "testkit/sparse.h"

namespace tsupport = testkit;

#endif  // TINTORA_TESTS_SUPPORT_TEST_SUPPORT_H
