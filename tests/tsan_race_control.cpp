// The control of the ThreadSanitizer build: two threads call the racy
// module file (tests/fixtures/racy_module.cpp) through the stand-in host at
// once. Its CTest passes only when ThreadSanitizer reports the race inside
// that module file: the concurrent-call test's clean run under the same
// build then means something.
#include <thread>

#include "host/standin_host.h"

int main() {
  const standin::ModuleFile module(TINTORA_RACY_MODULE);
  auto calls = [&module] {
    for (int i = 0; i < 200; ++i) standin::call_module(module, 1, {});
  };
  std::thread first(calls);
  std::thread second(calls);
  first.join();
  second.join();
  return 0;
}
