// halfstored_product's section of the stand-in host demo.
#include <cstdio>

#include "tools/demo_sections.h"

namespace {

// W = [2 1; 1 3] by its lower half, x = (1, 1).
void section() {
  standin::Array w = standin::make_sparse_csc(2, 2, {0, 2, 3}, {0, 1, 1}, {2, 1, 3});
  standin::Array x = standin::make_dense(2, 1, {1, 1});
  std::printf("\nhalfstored_product(x, W), W = [2 1; 1 3], x = (1, 1); expected (3, 4)\n");
  if (auto out = demo_call("halfstored_product", 1, {x.get(), w.get()}); out.ok) {
    print_values("y", standin::real_values(out.results[0].get()));
  }
}

const DemoRegistration kSection("halfstored_product", section);

}  // namespace
