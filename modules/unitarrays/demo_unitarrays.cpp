// unitarrays's section of the stand-in host demo.
#include <cstdio>

#include "tools/demo_sections.h"

namespace {

void section() {
  standin::Array rows = standin::make_scalar(2), cols = standin::make_scalar(3);
  std::printf("\n[a, b] = unitarrays(2, 3); expected two 2-by-3 arrays of ones\n");
  if (auto out = demo_call("unitarrays", 2, {rows.get(), cols.get()}); out.ok) {
    for (const standin::Array& a : out.results) {
      double sum = 0;
      for (double v : standin::real_values(a.get())) sum += v;
      std::printf("  %zu-by-%zu, sum %g\n", mxGetM(a.get()), mxGetN(a.get()), sum);
    }
  }
}

const DemoRegistration kSection("unitarrays", section);

}  // namespace
