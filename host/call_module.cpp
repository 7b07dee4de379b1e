// One module call inside a call scope: the host's side of the entry-point
// contract. Results move to the caller; whatever else the call left behind
// (live scratch, arrays never returned) is released and counted.
#include <algorithm>
#include <utility>

#include "host/call_scope.h"
#include "host/standin_host.h"

namespace standin {
namespace {

// Takes ownership of the arrays in the result slots. A slot holding an
// array the call did not create (an argument handed back, or one array in
// two slots) gets a copy, so every result is owned exactly once.
std::vector<Array> take_results(detail::CallScope& scope, const std::vector<mxArray*>& slots) {
  std::vector<Array> results(slots.size());
  for (std::size_t i = 0; i < slots.size(); ++i) {
    mxArray* slot = slots[i];
    if (slot == nullptr) continue;
    if (detail::take_created(scope, slot)) {
      results[i].reset(slot);
    } else {
      results[i] = copy_array(slot);
    }
  }
  return results;
}

// Runs the entry point and takes its results. Whatever is thrown on the way
// ends the call as an error, so the caller's scope is always restored.
void run_entry(const ModuleFile& module, int nlhs, const std::vector<const mxArray*>& args,
               detail::CallScope& scope, CallOutcome& out) {
  try {
    std::vector<mxArray*> slots(static_cast<std::size_t>(std::max(nlhs, 1)), nullptr);
    std::vector<const mxArray*> arguments(args);  // the entry point takes a writable list
    module.entry()(nlhs, slots.data(), static_cast<int>(arguments.size()), arguments.data());
    out.results = take_results(scope, slots);
    out.ok = true;
  } catch (const HostError& e) {
    out.error_id = e.identifier();
    out.error_message = e.what();
  } catch (const std::exception& e) {
    out.error_id = "Tintora:host:unexpectedException";
    out.error_message = e.what();
  } catch (...) {
    out.error_id = "Tintora:host:unexpectedException";
    out.error_message = "The module threw something that is not an exception.";
  }
}

}  // namespace

bool CallOutcome::freed_in_allocation_order() const {
  if (free_order.size() != scratch_blocks) return false;
  for (std::size_t i = 0; i < free_order.size(); ++i) {
    if (free_order[i] != i) return false;
  }
  return true;
}

CallOutcome call_module(const ModuleFile& module, int nlhs, const std::vector<const mxArray*>& args,
                        const CallOptions& options) {
  std::vector<Array> snapshots;
  if (options.compare_arguments) {
    snapshots.reserve(args.size());
    for (const mxArray* a : args) snapshots.push_back(a ? copy_array(a) : Array());
  }

  CallOutcome out;
  detail::CallScope scope;
  detail::CallScope* outer = detail::current_scope();
  detail::set_current_scope(&scope);
  run_entry(module, nlhs, args, scope, out);
  detail::set_current_scope(outer);
  if (out.ok && std::any_of(out.results.begin(), out.results.begin() + std::max(nlhs, 0),
                            [](const Array& a) { return !a; })) {
    out.ok = false;
    out.results.clear();
    out.error_id = "Tintora:host:unassignedOutput";
    out.error_message = "One or more output arguments not assigned during call to '" + module.path() + "'.";
  }

  // After an error the host releases everything the call created; after a
  // success, anything left is a leak it reports and cleans up.
  const std::size_t stray = detail::release_arrays(scope);
  out.stray_arrays = out.ok ? stray : 0;
  out.scratch_blocks = scope.blocks_allocated;
  out.free_order = std::move(scope.free_order);
  out.invalid_frees = scope.invalid_frees;
  out.host_calls = std::move(scope.host_calls);
  const std::size_t live = detail::release_scratch(scope);
  out.leaked_blocks = out.ok ? live : 0;

  for (std::size_t i = 0; i < snapshots.size(); ++i) {
    if (snapshots[i] && !same_array(snapshots[i].get(), args[i])) out.arguments_unchanged = false;
  }
  return out;
}

}  // namespace standin
