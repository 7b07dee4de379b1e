// Every allocation the stand-in host makes goes through here, so a size
// overflow or the allocation limit becomes the host's out-of-memory error.
#ifndef TINTORA_HOST_HOST_MEMORY_H
#define TINTORA_HOST_HOST_MEMORY_H

#include <cstddef>

namespace standin::detail {

// count * size bytes, zero-filled; raises "Tintora:host:outOfMemory" on
// overflow, above the limit, or when the system has no memory.
void* host_calloc(std::size_t count, std::size_t size);
void* host_malloc(std::size_t count, std::size_t size);

}  // namespace standin::detail

#endif  // TINTORA_HOST_HOST_MEMORY_H
