// The symmetric products' shared benchmark case: a 7-point stencil matrix
// on a side^3 grid by its lower half, a vector, and the product alone on
// them, the bound both product modules are judged against.
#ifndef TINTORA_BENCH_STENCIL_PRODUCT_CASE_H
#define TINTORA_BENCH_STENCIL_PRODUCT_CASE_H

#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

#include "bench/bench_matrices.h"
#include "host/standin_host.h"

namespace bench {

struct ProductCase {
  Csc w;
  standin::Array host_w, host_x;
  std::vector<double> y;
};

// Made once per side and kept.
ProductCase& product_case(std::size_t side);

// The symmetric product alone, on the same arrays the modules get.
void time_kernel(benchmark::State& state, std::size_t side);

}  // namespace bench

#endif  // TINTORA_BENCH_STENCIL_PRODUCT_CASE_H
