// The fresh-copy bounds: what any call that returns a new array pays at the
// least. The host creates a result of the same kind and size (zero-filled)
// and the result's bytes are copied into it, by one thread or by one thread
// on every core, each copying its share.
#ifndef TINTORA_BENCH_FRESH_COPY_H
#define TINTORA_BENCH_FRESH_COPY_H

#include <cstddef>
#include <vector>

namespace bench {

// `bytes` bytes from `source` to `target`.
struct CopyPiece {
  void* target;
  const void* source;
  std::size_t bytes;
};

// Pieces that fill `target` (`target_bytes`) from `source` (`source_bytes`),
// repeating the source where it holds fewer bytes than the target.
std::vector<CopyPiece> repeated_source(void* target, std::size_t target_bytes, const void* source,
                                       std::size_t source_bytes);

// The cores the all-core bound copies on: those listed in the environment
// variable TINTORA_BENCH_COPY_CORES ("0-3,6"), else every core the machine
// has online (not only those the process is pinned to).
std::vector<unsigned> copy_cores();

// Copies every piece with memcpy: on the calling thread when `cores` is
// empty, else with one thread on each of `cores`, thread t copying the t-th
// of the contiguous shares (whole cache lines) of every piece. The threads
// start and end inside the call, as they would in a module that used them.
void copy_pieces(const std::vector<CopyPiece>& pieces, const std::vector<unsigned>& cores);

}  // namespace bench

#endif  // TINTORA_BENCH_FRESH_COPY_H
