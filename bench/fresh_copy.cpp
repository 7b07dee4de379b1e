#include "bench/fresh_copy.h"

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>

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

std::vector<unsigned> copy_cores() {
  std::vector<unsigned> cores;
  const char* listed = std::getenv("TINTORA_BENCH_COPY_CORES");
  if (listed != nullptr && *listed != '\0') {
    std::istringstream in(listed);
    std::string range;
    while (std::getline(in, range, ',')) {
      const std::size_t dash = range.find('-');
      const unsigned first = static_cast<unsigned>(std::stoul(range.substr(0, dash)));
      const unsigned last = dash == std::string::npos ? first : static_cast<unsigned>(std::stoul(range.substr(dash + 1)));
      for (unsigned c = first; c <= last; ++c) cores.push_back(c);
    }
    return cores;
  }
  const long online = std::max(1L, sysconf(_SC_NPROCESSORS_ONLN));
  for (long c = 0; c < online; ++c) cores.push_back(static_cast<unsigned>(c));
  return cores;
}

namespace {

// Share `t` of `threads` of one piece, cut at cache-line boundaries.
void copy_share(const CopyPiece& piece, unsigned t, unsigned threads) {
  const std::size_t lines = (piece.bytes + 63) / 64;
  const std::size_t first = std::min(piece.bytes, lines * t / threads * 64);
  const std::size_t end = std::min(piece.bytes, lines * (t + 1) / threads * 64);
  std::memcpy(static_cast<std::uint8_t*>(piece.target) + first,
              static_cast<const std::uint8_t*>(piece.source) + first, end - first);
}

// Moves the calling thread to `core`, whatever the process was pinned to.
void run_on(unsigned core) {
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(core, &set);
  pthread_setaffinity_np(pthread_self(), sizeof set, &set);
}

}  // namespace

void copy_pieces(const std::vector<CopyPiece>& pieces, const std::vector<unsigned>& cores) {
  if (cores.empty()) {
    for (const CopyPiece& piece : pieces) std::memcpy(piece.target, piece.source, piece.bytes);
    return;
  }
  const unsigned threads = static_cast<unsigned>(cores.size());
  std::vector<std::thread> workers;
  workers.reserve(threads);
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([&pieces, &cores, t, threads] {
      run_on(cores[t]);
      for (const CopyPiece& piece : pieces) copy_share(piece, t, threads);
    });
  }
  for (std::thread& w : workers) w.join();
}

}  // namespace bench
