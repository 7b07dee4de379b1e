// Octave flavour of the host operations the modules call under names Octave's
// MEX interface does not have. Octave 7 offers the array operations only under
// their plain names, with signed 64-bit sizes and indices, and offers
// mexCallMATLAB in place of mexCallMATLABWithObject. Every other operation the
// modules call exists in Octave under the same name and C signature, so the
// linker binds those straight to Octave's library.
//
// This file sees the modules' declarations only (frame/host_api.h), and
// declares the Octave operations it calls itself (octave/octave_mex_api.h),
// so a module file holds one declaration of every name even when it is
// optimised at link time as one program. Octave's sizes and indices are
// signed 64-bit, ours unsigned 64-bit: the two agree in width and passing,
// so a forwarder passes values on and nothing else; only the three create
// operations do more, to spare large results a copy (below). Everything
// here is hidden, and the modules' export list keeps it inside each module
// file.
#include <cstddef>
#include <cstdint>

#include "frame/host_api.h"
#include "octave/builtin_lookup.h"
#include "octave/octave_mex_api.h"

#define TINTORA_HIDDEN __attribute__((visibility("hidden")))

extern "C" {

TINTORA_HIDDEN mwIndex* mxGetIr_730(const mxArray* a) { return mxGetIr(a); }

TINTORA_HIDDEN mwIndex* mxGetJc_730(const mxArray* a) { return mxGetJc(a); }

TINTORA_HIDDEN mwSize mxGetNzmax_730(const mxArray* a) { return mxGetNzmax(a); }

TINTORA_HIDDEN mwSize mxGetNumberOfDimensions_730(const mxArray* a) {
  return mxGetNumberOfDimensions(a);
}

TINTORA_HIDDEN const mwSize* mxGetDimensions_730(const mxArray* a) { return mxGetDimensions(a); }

}  // extern "C"

// Where results come from. Some Octaves keep an array a module created with
// mxCreate* as it is when the call returns; others (Octave 7 and 9 as Debian
// builds them, without the polymorphic allocator option) copy it once more
// (a second allocation and a pass over all of it). An array Octave made
// itself and handed over through mexCallMATLAB goes back as it is, as long
// as the module only reads pointers from it: any mxSet* on it, or mxGetPi
// on a complex one, makes Octave copy it after all. So where Octave copies,
// large real results come from Octave's own zeros and spalloc, which fill
// them with zeros as the modules expect of a new result; the call costs a
// few microseconds, more than the copy of a small result, so small ones are
// created directly. Complex results have no such route and are always
// created directly, as is every result where Octave keeps them.
//
// Which Octave this is was found out when the module file was built, by a
// probe of the Octave it was built for (octave/probe/result_route.m): it
// decides by what Octave does, not by its version, and nothing is asked at
// run time. Full double, uint8 and sparse results are probed apart: Octave
// 11.3 keeps full doubles but copies uint8 arrays.
#if !defined(TINTORA_OCTAVE_KEEPS_FULL) || !defined(TINTORA_OCTAVE_KEEPS_UINT8) || \
    !defined(TINTORA_OCTAVE_KEEPS_SPARSE)
#error "TINTORA_OCTAVE_KEEPS_FULL, _UINT8 and _SPARSE come from octave/probe/result_route.m"
#endif
namespace {

// From this many bytes of storage Octave makes the result: below it the
// direct route was faster (figures in bench/RESULTS.md, tuning notes).
constexpr std::size_t kOctaveMadeFromBytes = std::size_t{1} << 18;

// Sizes pass to Octave as doubles: beyond 2^53 they would not be exact.
constexpr std::size_t kLargestExactSize = std::size_t{1} << 53;

// Bytes of storage for `count` sizes multiplied together and by the element
// size, or 0 when a size is not exact as a double or the product overflows
// (such a request takes the direct route and fails there as it always did).
std::size_t storage_bytes(const std::size_t* sizes, std::size_t count, std::size_t element_bytes) {
  std::size_t bytes = element_bytes;
  for (std::size_t i = 0; i < count; ++i) {
    if (sizes[i] > kLargestExactSize || __builtin_mul_overflow(bytes, sizes[i], &bytes)) return 0;
  }
  return bytes;
}

constexpr bool kOctaveKeepsFull = TINTORA_OCTAVE_KEEPS_FULL != 0;
constexpr bool kOctaveKeepsUint8 = TINTORA_OCTAVE_KEEPS_UINT8 != 0;
constexpr bool kOctaveKeepsSparse = TINTORA_OCTAVE_KEEPS_SPARSE != 0;

bool worth_octave_making(std::size_t bytes) { return bytes >= kOctaveMadeFromBytes; }

// builtin(function, values..., class_name): Octave's own function even where
// a user's file of the same name is on the path, or null when `builtin`
// itself does not reach Octave's own. An error in it (out of memory) ends
// the module's call with that error, as a failed mxCreate* does; Octave
// releases the argument arrays then, and here otherwise.
mxArray* call_built_in(const char* function, const std::size_t* values, std::size_t count,
                       const char* class_name) {
  if (!builtin_is_octaves_own(function, values, count, class_name)) return nullptr;
  constexpr std::size_t kMaxArguments = 2 + 8;
  mxArray* args[kMaxArguments];
  int nargs = 0;
  args[nargs++] = mxCreateString(function);
  for (std::size_t i = 0; i < count; ++i) {
    args[nargs++] = mxCreateDoubleScalar(static_cast<double>(values[i]));
  }
  if (class_name != nullptr) args[nargs++] = mxCreateString(class_name);
  mxArray* result = nullptr;
  mexCallMATLAB(1, &result, nargs, args, "builtin");
  for (int i = 0; i < nargs; ++i) mxDestroyArray(args[i]);
  return result;
}

// Whether a made array is what the module will write into: its class, real,
// full or sparse, these dimensions (trailing ones aside). Octave's own
// functions always pass; the check stays as the last guard against writing
// beyond the end of an array that is not what was asked for.
bool has_kind(const mxArray* a, mxClassID class_id, bool sparse, const std::size_t* dims,
              std::size_t ndim) {
  if (a == nullptr || mxGetClassID(a) != class_id || mxIsComplex(a) || mxIsSparse(a) != sparse) {
    return false;
  }
  const std::size_t have_ndim = mxGetNumberOfDimensions(a);
  const mwSize* have = mxGetDimensions(a);
  for (std::size_t i = 0; i < ndim || i < have_ndim; ++i) {
    const std::size_t want = i < ndim ? dims[i] : 1;
    const std::size_t got = i < have_ndim ? have[i] : 1;
    if (want != got) return false;
  }
  return true;
}

// function(values..., class_name) made by Octave, when it is what the module
// asked for: dims are the first ndim values and, for a sparse result, the
// value after them is the room it needs. Otherwise null (the array
// released), and the caller creates the result directly.
mxArray* made_by_octave(const char* function, const std::size_t* values, std::size_t count,
                        const char* class_name, mxClassID class_id, bool sparse, std::size_t ndim) {
  mxArray* made = call_built_in(function, values, count, class_name);
  if (has_kind(made, class_id, sparse, values, ndim) &&
      (!sparse || mxGetNzmax(made) >= values[ndim])) {
    return made;
  }
  if (made != nullptr) mxDestroyArray(made);
  return nullptr;
}

}  // namespace

extern "C" {

TINTORA_HIDDEN mxArray* mxCreateDoubleMatrix_730(std::size_t m, std::size_t n, mxComplexity c) {
  const std::size_t dims[] = {m, n};
  if (!kOctaveKeepsFull && c == mxREAL && worth_octave_making(storage_bytes(dims, 2, sizeof(double)))) {
    if (mxArray* made = made_by_octave("zeros", dims, 2, nullptr, mxDOUBLE_CLASS, false, 2)) return made;
  }
  return mxCreateDoubleMatrix(m, n, c);
}

TINTORA_HIDDEN mxArray* mxCreateSparse_730(std::size_t m, std::size_t n, std::size_t nzmax,
                                           mxComplexity c) {
  const std::size_t values[] = {m, n, nzmax};
  const std::size_t entry_bytes = storage_bytes(&nzmax, 1, sizeof(double) + sizeof(mwIndex));
  const std::size_t pointer_bytes = storage_bytes(&n, 1, sizeof(mwIndex));
  if (!kOctaveKeepsSparse && c == mxREAL && m <= kLargestExactSize && entry_bytes > 0 && pointer_bytes > 0 &&
      worth_octave_making(entry_bytes + pointer_bytes)) {
    if (mxArray* made = made_by_octave("spalloc", values, 3, nullptr, mxDOUBLE_CLASS, true, 2)) return made;
  }
  return mxCreateSparse(m, n, nzmax, c);
}

// Only uint8 and double arrays of two to eight dimensions, the ones the
// modules create, take Octave's zeros.
TINTORA_HIDDEN mxArray* mxCreateNumericArray_730(std::size_t ndim, const std::size_t* dims,
                                                 mxClassID class_id, mxComplexity c) {
  const char* class_name = class_id == mxUINT8_CLASS    ? "uint8"
                           : class_id == mxDOUBLE_CLASS ? "double"
                                                        : nullptr;
  const std::size_t element_bytes = class_id == mxUINT8_CLASS ? 1 : sizeof(double);
  const bool octave_keeps = class_id == mxUINT8_CLASS ? kOctaveKeepsUint8 : kOctaveKeepsFull;
  if (!octave_keeps && c == mxREAL && class_name != nullptr && ndim >= 2 && ndim <= 8 &&
      worth_octave_making(storage_bytes(dims, ndim, element_bytes))) {
    if (mxArray* made = made_by_octave("zeros", dims, ndim, class_name, class_id, false, ndim)) return made;
  }
  return mxCreateNumericArray(ndim, dims, class_id, c);
}

// An error raised by the called function is not trapped here: Octave unwinds
// through the module and the module's call ends with that error, as the
// modules expect, so the result is Octave's 0 for a call that returned.
TINTORA_HIDDEN int mexCallMATLABWithObject(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[],
                                           const char* name) {
  return mexCallMATLAB(nlhs, plhs, nrhs, prhs, name);
}

}  // extern "C"
