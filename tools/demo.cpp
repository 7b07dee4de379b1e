// A short run through the stand-in host: opens every module file, reads its
// version report and calls each module once on a small hand-checkable case.
#include <cstdio>
#include <string>
#include <vector>

#include "host/standin_host.h"
#include "tintora_modules.h"

namespace {

std::string module_path(const char* name) { return std::string(TINTORA_MEX_DIR) + "/" + name + TINTORA_MEX_EXTENSION; }

standin::CallOutcome call(const char* name, int nlhs, const std::vector<const mxArray*>& args) {
  standin::ModuleFile module(module_path(name));
  standin::CallOutcome out = standin::call_module(module, nlhs, args);
  if (!out.ok) std::printf("  %s failed: %s %s\n", name, out.error_id.c_str(), out.error_message.c_str());
  return out;
}

void print_values(const char* label, const std::vector<double>& values) {
  std::printf("  %s =", label);
  for (double v : values) std::printf(" %g", v);
  std::printf("\n");
}

}  // namespace

int main() {
  std::printf("Module files in %s\n", TINTORA_MEX_DIR);
  for (const TintoraModule& m : kTintoraModules) {
    standin::ModuleFile module(module_path(m.name));
    const standin::VersionReport v = standin::read_version(module);
    std::printf("  %-20s release 0x%X, interface 0x%08X\n", m.name, v.release, v.target_api);
  }

  // W = [2 1; 1 3] by its lower half, x = (1, 1).
  standin::Array w = standin::make_sparse_csc(2, 2, {0, 2, 3}, {0, 1, 1}, {2, 1, 3});
  standin::Array x = standin::make_dense(2, 1, {1, 1});
  std::printf("\nhalfstored_product(x, W), W = [2 1; 1 3], x = (1, 1); expected (3, 4)\n");
  if (auto out = call("halfstored_product", 1, {x.get(), w.get()}); out.ok) {
    print_values("y", standin::real_values(out.results[0].get()));
  }

  // Constrained to the complement of B = e1 (R = 1): only the second component survives.
  standin::Array b = standin::make_sparse_csc(2, 1, {0, 1}, {0}, {1});
  standin::Array r = standin::make_sparse_csc(1, 1, {0, 1}, {0}, {1});
  std::printf("\nconstrained_product(x, W, B, R), B = [1; 0], R = 1; expected (0, 3)\n");
  if (auto out = call("constrained_product", 1, {x.get(), w.get(), b.get(), r.get()}); out.ok) {
    print_values("y", standin::real_values(out.results[0].get()));
  }

  // S = [1 0; 2 3], d1 = (10, 100), d2 = (1, 2).
  standin::Array s = standin::make_sparse_csc(2, 2, {0, 2, 3}, {0, 1, 1}, {1, 2, 3});
  standin::Array d1 = standin::make_dense(2, 1, {10, 100});
  standin::Array d2 = standin::make_dense(1, 2, {1, 2});
  std::printf("\nrowcol_rescale(S, d1, d2), S = [1 0; 2 3], d1 = (10, 100), d2 = (1, 2); expected 10 200 600\n");
  if (auto out = call("rowcol_rescale", 1, {s.get(), d1.get(), d2.get()}); out.ok) {
    print_values("stored values", standin::real_values(out.results[0].get()));
  }

  // A 2-by-2 image of indices 1..4 into a grey ramp of four colours.
  standin::Array image = standin::make_dense(2, 2, {1, 2, 3, 4});
  standin::Array map = standin::make_dense(4, 3, {0, 0.25, 0.5, 1, 0, 0.25, 0.5, 1, 0, 0.25, 0.5, 1});
  std::printf("\next_palmapper(X, CMAP), grey ramp 0, 0.25, 0.5, 1; expected red plane 0 64 128 255\n");
  if (auto out = call("ext_palmapper", 1, {image.get(), map.get()}); out.ok) {
    const auto* bytes = static_cast<const unsigned char*>(mxGetData(out.results[0].get()));
    std::printf("  red plane = %d %d %d %d\n", bytes[0], bytes[1], bytes[2], bytes[3]);
  }

  standin::Array rows = standin::make_scalar(2), cols = standin::make_scalar(3);
  std::printf("\n[a, b] = unitarrays(2, 3); expected two 2-by-3 arrays of ones\n");
  if (auto out = call("unitarrays", 2, {rows.get(), cols.get()}); out.ok) {
    for (const standin::Array& a : out.results) {
      double sum = 0;
      for (double v : standin::real_values(a.get())) sum += v;
      std::printf("  %zu-by-%zu, sum %g\n", mxGetM(a.get()), mxGetN(a.get()), sum);
    }
  }
  return 0;
}
