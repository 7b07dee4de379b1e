// The host's record of one module call, kept per thread so that calls from
// several threads never see each other's scratch or arrays.
#ifndef TINTORA_HOST_CALL_SCOPE_H
#define TINTORA_HOST_CALL_SCOPE_H

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/standin_host.h"

namespace standin::detail {

struct CallScope {
  std::unordered_map<void*, std::uint64_t> live_blocks;  // scratch block -> allocation number
  std::uint64_t blocks_allocated = 0;
  std::vector<std::uint64_t> free_order;
  std::size_t invalid_frees = 0;
  // Arrays created during the call, not yet returned or destroyed (each
  // record names this scope as its owner).
  std::vector<mxArray*> created;
  std::vector<std::string> host_calls;
};

// The scope of the call running on this thread, or null outside a call.
TINTORA_HOST_API CallScope* current_scope();
TINTORA_HOST_API void set_current_scope(CallScope* scope);

// Stops tracking `a` as created by the call of `scope`. True when it was
// one of that call's arrays (so the caller now owns it); false for an array
// the call did not create, or one already taken.
TINTORA_HOST_API bool take_created(CallScope& scope, mxArray* a);

// Release what the scope still holds (live scratch blocks; created arrays)
// and return how many there were.
TINTORA_HOST_API std::size_t release_scratch(CallScope& scope);
TINTORA_HOST_API std::size_t release_arrays(CallScope& scope);

}  // namespace standin::detail

#endif  // TINTORA_HOST_CALL_SCOPE_H
