#include "bench/stencil_product_case.h"

#include <cstdint>
#include <string>

#include "bench/module_bench.h"
#include "kernels/sparse_kernels.h"
#include "testkit/host_arrays.h"

namespace bench {

ProductCase& product_case(std::size_t side) {
  return kept<ProductCase>("product:" + std::to_string(side), [side] {
    ProductCase c;
    c.w = stencil_lower(side, side, side, 7);
    c.host_w = testkit::to_host(c.w);
    c.host_x = testkit::column(random_vector(c.w.n, 1));
    c.y.assign(c.w.n, 0.0);
    return c;
  });
}

void time_kernel(benchmark::State& state, std::size_t side) {
  ProductCase& c = product_case(side);
  const SparseView w = testkit::view_of(c.w);
  const double* x = mxGetPr(c.host_x.get());
  for (auto _ : state) {
    lower_symmetric_multiply(static_cast<std::int64_t>(c.w.n), w, x, c.y.data());
    benchmark::ClobberMemory();
  }
  state.counters["stored"] = static_cast<double>(c.w.nnz());
}

}  // namespace bench
