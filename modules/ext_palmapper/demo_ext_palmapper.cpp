// ext_palmapper's section of the stand-in host demo.
#include <cstdio>

#include "tools/demo_sections.h"

namespace {

// A 2-by-2 image of indices 1..4 into a grey ramp of four colours.
void section() {
  standin::Array image = standin::make_dense(2, 2, {1, 2, 3, 4});
  standin::Array map = standin::make_dense(4, 3, {0, 0.25, 0.5, 1, 0, 0.25, 0.5, 1, 0, 0.25, 0.5, 1});
  std::printf("\next_palmapper(X, CMAP), grey ramp 0, 0.25, 0.5, 1; expected red plane 0 64 128 255\n");
  if (auto out = demo_call("ext_palmapper", 1, {image.get(), map.get()}); out.ok) {
    const auto* bytes = static_cast<const unsigned char*>(mxGetData(out.results[0].get()));
    std::printf("  red plane = %d %d %d %d\n", bytes[0], bytes[1], bytes[2], bytes[3]);
  }
}

const DemoRegistration kSection("ext_palmapper", section);

}  // namespace
