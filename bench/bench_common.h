// What every benchmark executable shares.
#ifndef TINTORA_BENCH_BENCH_COMMON_H
#define TINTORA_BENCH_BENCH_COMMON_H

#include <cstddef>

namespace bench {

// Keeps freed blocks in the process heap, so a result or scratch block of a
// later call lands on pages that are already mapped. Without this every
// large block is a fresh mapping, and its first writes (one page fault per
// 4 KiB page) would be timed instead of the module. That cost is measured on
// its own by fresh_page_cost.
void keep_memory_warm();

// Seconds per 4 KiB page for mapping `bytes` of fresh memory, writing every
// page once and unmapping it.
double fresh_page_cost(std::size_t bytes);

// A benchmark executable's main: keeps memory warm, reads the benchmark
// library's options, registers the benchmarks and runs those selected.
int run_benchmarks(int argc, char** argv, void (*register_all)());

}  // namespace bench

#endif  // TINTORA_BENCH_BENCH_COMMON_H
