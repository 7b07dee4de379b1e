// rowcol_rescale's section of the stand-in host demo.
#include <cstdio>

#include "tools/demo_sections.h"

namespace {

// S = [1 0; 2 3], d1 = (10, 100), d2 = (1, 2).
void section() {
  standin::Array s = standin::make_sparse_csc(2, 2, {0, 2, 3}, {0, 1, 1}, {1, 2, 3});
  standin::Array d1 = standin::make_dense(2, 1, {10, 100});
  standin::Array d2 = standin::make_dense(1, 2, {1, 2});
  std::printf("\nrowcol_rescale(S, d1, d2), S = [1 0; 2 3], d1 = (10, 100), d2 = (1, 2); expected 10 200 600\n");
  if (auto out = demo_call("rowcol_rescale", 1, {s.get(), d1.get(), d2.get()}); out.ok) {
    print_values("stored values", standin::real_values(out.results[0].get()));
  }
}

const DemoRegistration kSection("rowcol_rescale", section);

}  // namespace
