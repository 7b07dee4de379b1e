// constrained_product's section of the stand-in host demo.
#include <cstdio>

#include "tools/demo_sections.h"

namespace {

// W = [2 1; 1 3] by its lower half, x = (1, 1), constrained to the
// complement of B = e1 (R = 1): only the second component survives.
void section() {
  standin::Array w = standin::make_sparse_csc(2, 2, {0, 2, 3}, {0, 1, 1}, {2, 1, 3});
  standin::Array x = standin::make_dense(2, 1, {1, 1});
  standin::Array b = standin::make_sparse_csc(2, 1, {0, 1}, {0}, {1});
  standin::Array r = standin::make_sparse_csc(1, 1, {0, 1}, {0}, {1});
  std::printf("\nconstrained_product(x, W, B, R), W = [2 1; 1 3], x = (1, 1), B = [1; 0], R = 1; expected (0, 3)\n");
  if (auto out = demo_call("constrained_product", 1, {x.get(), w.get(), b.get(), r.get()}); out.ok) {
    print_values("y", standin::real_values(out.results[0].get()));
  }
}

const DemoRegistration kSection("constrained_product", section);

}  // namespace
