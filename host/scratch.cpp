// Scratch memory and the per-thread call scope that records it: which
// blocks are live and in which order they were freed. (The arrays a call
// made are recorded by array_store.cpp.)
#include <cstdlib>

#include "host/call_scope.h"
#include "host/host_memory.h"

namespace standin::detail {

namespace {
thread_local CallScope* t_scope = nullptr;

void* track(void* block) {
  if (CallScope* scope = t_scope) scope->live_blocks.emplace(block, scope->blocks_allocated++);
  return block;
}
}  // namespace

CallScope* current_scope() { return t_scope; }
void set_current_scope(CallScope* scope) { t_scope = scope; }

std::size_t release_scratch(CallScope& scope) {
  const std::size_t count = scope.live_blocks.size();
  for (auto& entry : scope.live_blocks) std::free(entry.first);
  scope.live_blocks.clear();
  return count;
}

}  // namespace standin::detail

extern "C" {

void* mxCalloc(std::size_t count, std::size_t size) {
  return standin::detail::track(standin::detail::host_calloc(count, size));
}

void* mxMalloc(std::size_t bytes) {
  return standin::detail::track(standin::detail::host_malloc(bytes, 1));
}

// Outside a call the host frees what it is given. Inside one it frees only
// blocks it handed out and counts anything else instead of corrupting memory.
void mxFree(void* block) {
  if (block == nullptr) return;
  standin::detail::CallScope* scope = standin::detail::t_scope;
  if (scope == nullptr) {
    std::free(block);
    return;
  }
  auto found = scope->live_blocks.find(block);
  if (found == scope->live_blocks.end()) {
    ++scope->invalid_frees;
    return;
  }
  scope->free_order.push_back(found->second);
  scope->live_blocks.erase(found);
  std::free(block);
}

}  // extern "C"
