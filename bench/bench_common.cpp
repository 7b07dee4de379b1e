#include "bench/bench_common.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/mman.h>

#include <chrono>
#include <climits>
#include <cstdint>

namespace bench {

void keep_memory_warm() {
  mallopt(M_MMAP_MAX, 0);                   // every block from the heap
  mallopt(M_TRIM_THRESHOLD, INT_MAX);  // freed memory stays mapped
  mallopt(M_TOP_PAD, 64 << 20);
}

double fresh_page_cost(std::size_t bytes) {
  const auto start = std::chrono::steady_clock::now();
  void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) return 0.0;
  auto* bytes_of = static_cast<volatile std::uint8_t*>(block);
  for (std::size_t b = 0; b < bytes; b += 4096) bytes_of[b] = 1;
  munmap(block, bytes);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return took.count() / static_cast<double>(bytes / 4096);
}

int run_benchmarks(int argc, char** argv, void (*register_all)()) {
  keep_memory_warm();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  register_all();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
