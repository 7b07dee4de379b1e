#include "bench/fresh_copy.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace bench {

std::vector<CopyPiece> repeated_source(void* target, std::size_t target_bytes, const void* source,
                                       std::size_t source_bytes) {
  std::vector<CopyPiece> pieces;
  auto* out = static_cast<std::uint8_t*>(target);
  for (std::size_t done = 0; done < target_bytes && source_bytes > 0; done += source_bytes) {
    pieces.push_back({out + done, source, std::min(source_bytes, target_bytes - done)});
  }
  return pieces;
}

void copy_pieces(const std::vector<CopyPiece>& pieces) {
  for (const CopyPiece& piece : pieces) std::memcpy(piece.target, piece.source, piece.bytes);
}

}  // namespace bench
