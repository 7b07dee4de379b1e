// The stand-in host: the C++ side that tests, benchmarks and fuzzers use to
// build host arrays, open a module file and call it the way a host does.
// The C operations the modules call (mx..., mex...) are in libmx and libmex.
#ifndef TINTORA_HOST_STANDIN_HOST_H
#define TINTORA_HOST_STANDIN_HOST_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "frame/host_api.h"

#define TINTORA_HOST_API __attribute__((visibility("default")))

namespace standin {

// A host error: what mexErrMsgTxt / mexErrMsgIdAndTxt raise. It unwinds
// through the module back into the host, so no module code after the raise
// runs. Plain-text errors have an empty identifier.
class TINTORA_HOST_API HostError : public std::runtime_error {
 public:
  HostError(std::string identifier, const std::string& message);
  ~HostError() override;
  const std::string& identifier() const { return identifier_; }

 private:
  std::string identifier_;
};

// Raises a host error (used by the host's own functions, e.g. "ones").
[[noreturn]] TINTORA_HOST_API void raise(const std::string& identifier, const std::string& message);

// ---- Arrays -----------------------------------------------------------------

struct ArrayDeleter {
  void operator()(mxArray* a) const { mxDestroyArray(a); }
};
using Array = std::unique_ptr<mxArray, ArrayDeleter>;

// Dense array of the class, zero-filled; dims as given (at least two kept).
TINTORA_HOST_API Array make_numeric(const std::vector<std::size_t>& dims, mxClassID class_id,
                                    bool complex = false);
// Dense double m-by-n from column-major values (and imaginary parts if given).
TINTORA_HOST_API Array make_dense(std::size_t m, std::size_t n, const std::vector<double>& re,
                                  const std::vector<double>& im = {});
TINTORA_HOST_API Array make_scalar(double value);
TINTORA_HOST_API Array make_char(const std::string& text);
// Sparse m-by-n with room for nzmax entries (at least 1), no stored entries.
// Sparse double or sparse logical, as the host knows them.
TINTORA_HOST_API Array make_sparse(std::size_t m, std::size_t n, std::size_t nzmax,
                                   bool complex = false, mxClassID class_id = mxDOUBLE_CLASS);
// Sparse double from compressed-sparse-column arrays; `extra_room` adds spare
// room past the stored entries (filled with junk values the modules must ignore).
TINTORA_HOST_API Array make_sparse_csc(std::size_t m, std::size_t n,
                                       const std::vector<std::uint64_t>& jc,
                                       const std::vector<std::uint64_t>& ir,
                                       const std::vector<double>& re,
                                       const std::vector<double>& im = {},
                                       std::size_t extra_room = 0);

TINTORA_HOST_API Array copy_array(const mxArray* a);
// True when class, shape, sparsity and every byte of every storage array agree.
TINTORA_HOST_API bool same_array(const mxArray* a, const mxArray* b);
// Bytes per element of a class (0 for classes without numeric storage).
TINTORA_HOST_API std::size_t element_size(mxClassID class_id);
TINTORA_HOST_API std::vector<std::size_t> dimensions(const mxArray* a);

// Real values as doubles: every element of a dense double array, or the
// stored entries (jc[n] of them) of a sparse double array.
TINTORA_HOST_API std::vector<double> real_values(const mxArray* a);
TINTORA_HOST_API std::vector<double> imag_values(const mxArray* a);

// Host allocations (arrays and scratch) above this many bytes fail with the
// host's out-of-memory error instead of reaching the system allocator.
TINTORA_HOST_API void set_allocation_limit(std::size_t bytes);

// ---- Host functions reached by mexCallMATLABWithObject ----------------------

using HostFunction = std::function<void(int nlhs, mxArray* plhs[], int nrhs, const mxArray* const prhs[])>;
// Adds or replaces a function in the host's table (thread-safe) and returns
// the one it replaces (empty if none), so that a test can put it back. The
// table starts with "ones" (host/ones.cpp).
TINTORA_HOST_API HostFunction register_host_function(const std::string& name, HostFunction fn);
// Calls a host function directly, as a user at the host's prompt would.
TINTORA_HOST_API void call_host_function(const std::string& name, int nlhs, mxArray* plhs[],
                                         int nrhs, const mxArray* const prhs[]);

// ---- Module files -------------------------------------------------------------

using MexFunction = void (*)(int, mxArray*[], int, const mxArray*[]);
using VersionFunction = void (*)(unsigned int*, unsigned int*);

// An opened module file. Opening checks both exports; it throws
// std::runtime_error naming the file and what is missing.
class TINTORA_HOST_API ModuleFile {
 public:
  explicit ModuleFile(const std::string& path);
  ~ModuleFile();
  ModuleFile(const ModuleFile&) = delete;
  ModuleFile& operator=(const ModuleFile&) = delete;

  MexFunction entry() const { return entry_; }
  VersionFunction version() const { return version_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  void* handle_ = nullptr;
  MexFunction entry_ = nullptr;
  VersionFunction version_ = nullptr;
};

struct VersionReport {
  unsigned int release = 0;
  unsigned int target_api = 0;
};
TINTORA_HOST_API VersionReport read_version(const ModuleFile& module);

struct CallOptions {
  // Snapshot the arguments and compare after the call (costs a copy).
  bool compare_arguments = true;
};

// What one call did, as the host saw it.
struct CallOutcome {
  bool ok = false;
  std::string error_id;       // empty for plain-text errors
  std::string error_message;
  std::vector<Array> results;  // max(nlhs, 1) slots on success (null where unfilled); none on error
  std::size_t scratch_blocks = 0;          // scratch blocks allocated during the call
  std::vector<std::uint64_t> free_order;   // allocation numbers (0, 1, ...) in the order freed
  std::size_t leaked_blocks = 0;           // scratch still live at return (the host freed it)
  std::size_t invalid_frees = 0;           // mxFree of a pointer the host never gave out
  std::size_t stray_arrays = 0;            // arrays created but not returned (host destroyed them)
  std::vector<std::string> host_calls;     // functions called through mexCallMATLABWithObject
  bool arguments_unchanged = true;

  // Every scratch block freed exactly once, in allocation order.
  bool freed_in_allocation_order() const;
};

// Calls the module's entry point inside a call scope of its own (one per
// thread). A host error ends the call: its results and live scratch are
// released, and the outcome carries the identifier and message.
TINTORA_HOST_API CallOutcome call_module(const ModuleFile& module, int nlhs,
                                         const std::vector<const mxArray*>& args,
                                         const CallOptions& options = {});

}  // namespace standin

#endif  // TINTORA_HOST_STANDIN_HOST_H
