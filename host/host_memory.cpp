#include "host/host_memory.h"

#include <atomic>
#include <cstdlib>
#include <limits>

#include "host/standin_host.h"

namespace {
std::atomic<std::size_t> g_allocation_limit{std::numeric_limits<std::size_t>::max()};

std::size_t checked_bytes(std::size_t count, std::size_t size) {
  std::size_t bytes = 0;
  if (__builtin_mul_overflow(count, size, &bytes) || bytes > g_allocation_limit.load()) {
    standin::raise("Tintora:host:outOfMemory", "Out of memory.");
  }
  return bytes;
}

void* or_out_of_memory(void* block) {
  if (block == nullptr) standin::raise("Tintora:host:outOfMemory", "Out of memory.");
  return block;
}
}  // namespace

namespace standin {

void set_allocation_limit(std::size_t bytes) { g_allocation_limit.store(bytes); }

namespace detail {

// Blocks have exactly the bytes asked for (a zero-byte request gets a
// distinct block with none), so the sanitizers see any read past the end.
void* host_calloc(std::size_t count, std::size_t size) {
  const std::size_t bytes = checked_bytes(count, size);
  if (bytes == 0) return or_out_of_memory(std::malloc(0));
  return or_out_of_memory(std::calloc(bytes, 1));
}

void* host_malloc(std::size_t count, std::size_t size) {
  return or_out_of_memory(std::malloc(checked_bytes(count, size)));
}

}  // namespace detail
}  // namespace standin
