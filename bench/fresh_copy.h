// The fresh-copy bounds: what any call that returns a new array pays at the
// least. The host creates a result of the same kind and size (zero-filled)
// and the result's bytes are copied into it.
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

// Copies every piece with memcpy, on the calling thread (as a module runs).
void copy_pieces(const std::vector<CopyPiece>& pieces);

}  // namespace bench

#endif  // TINTORA_BENCH_FRESH_COPY_H
