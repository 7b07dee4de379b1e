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

#include "frame/complex_storage.h"
#include "frame/host_api.h"
#include "octave/builtin_lookup.h"
#include "octave/complex_results.h"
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
// created directly, as is every result where Octave keeps them.
//
// Complex results. A module file with the parts apart (the usual layout)
// creates them directly: Octave converts them into its own interleaved
// storage on return anyway. A module file that takes complex arrays
// interleaved (frame/complex_storage.h; rowcol_rescale) must get its complex
// sparse results interleaved as well, and Octaves differ there: 11.3 fills
// such an array and keeps it as made, so it is created directly; 9.4 fills
// it but copies it on return, so large ones are made by Octave (sparse with
// one complex entry and the room asked for) and small ones created
// directly; 7.3 gives it room for half its values only (writing them all
// corrupts its heap), so every one is made by Octave. See
// complex_sparse_interleaved below.
//
// Which Octave this is was found out when the module file was built, by
// probes of the Octave it was built for (octave/probe/result_route.m): they
// decide by what Octave does, not by its version, and nothing is asked at
// run time. Full double, uint8 and sparse results are probed apart (Octave
// 11.3 keeps full doubles but copies uint8 arrays), and for complex sparse
// results made with interleaved parts (octave/probe/complex_route_probe.c),
// first whether Octave gives them room for every value, as the C library
// tells the size of the block, and whether the values written come back,
// then whether Octave keeps them.
#if !defined(TINTORA_OCTAVE_KEEPS_FULL) || !defined(TINTORA_OCTAVE_KEEPS_UINT8) || \
    !defined(TINTORA_OCTAVE_KEEPS_SPARSE) || !defined(TINTORA_OCTAVE_FILLS_COMPLEX_SPARSE) || \
    !defined(TINTORA_OCTAVE_KEEPS_COMPLEX_SPARSE)
#error "TINTORA_OCTAVE_KEEPS_FULL, _UINT8, _SPARSE and _COMPLEX_SPARSE, and _FILLS_COMPLEX_SPARSE come from octave/probe/result_route.m"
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
constexpr bool kOctaveFillsComplexSparse = TINTORA_OCTAVE_FILLS_COMPLEX_SPARSE != 0;
constexpr bool kOctaveKeepsComplexSparse = TINTORA_OCTAVE_KEEPS_COMPLEX_SPARSE != 0;

bool worth_octave_making(std::size_t bytes) { return bytes >= kOctaveMadeFromBytes; }

constexpr std::size_t kMaxArguments = 8;

// An argument of a call of Octave's own function: a size, or an array of
// class double, as sizes are (it stays the caller's).
struct Argument {
  std::size_t value;
  mxArray* array;
};

// builtin(function, arguments..., class_name): Octave's own function even
// where a user's file of the same name is on the path; where `builtin`
// itself does not reach Octave's own, function(arguments..., class_name)
// when that name does; or else null. An error in it (out of memory) ends the
// module's call with that error, as a failed mxCreate* does; Octave
// releases the argument arrays then, and here otherwise.
mxArray* call_built_in(const char* function, const Argument* arguments, std::size_t count,
                       const char* class_name) {
  std::size_t values[kMaxArguments];
  for (std::size_t i = 0; i < count; ++i) values[i] = arguments[i].value;
  const bool through_builtin = builtin_is_octaves_own(function, values, count, class_name);
  if (!through_builtin && !function_is_octaves_own(function, values, count, class_name)) return nullptr;
  mxArray* args[2 + kMaxArguments];
  bool made_here[2 + kMaxArguments];
  int nargs = 0;
  args[nargs] = mxCreateString(function);
  made_here[nargs++] = true;
  for (std::size_t i = 0; i < count; ++i) {
    made_here[nargs] = arguments[i].array == nullptr;
    args[nargs] = made_here[nargs] ? mxCreateDoubleScalar(static_cast<double>(values[i])) : arguments[i].array;
    ++nargs;
  }
  if (class_name != nullptr) {
    args[nargs] = mxCreateString(class_name);
    made_here[nargs++] = true;
  }
  mxArray* result = nullptr;
  const int skip = through_builtin ? 0 : 1;
  mexCallMATLAB(1, &result, nargs - skip, args + skip, through_builtin ? "builtin" : function);
  for (int i = 0; i < nargs; ++i) {
    if (made_here[i]) mxDestroyArray(args[i]);
  }
  return result;
}

mxArray* call_built_in(const char* function, const std::size_t* values, std::size_t count,
                       const char* class_name) {
  Argument arguments[kMaxArguments];
  for (std::size_t i = 0; i < count; ++i) arguments[i] = {values[i], nullptr};
  return call_built_in(function, arguments, count, class_name);
}

// Whether a made array is what the module will write into: its class, real
// or complex, full or sparse, these dimensions (trailing ones aside).
// Octave's own functions always pass; the check stays as the last guard
// against writing beyond the end of an array that is not what was asked for.
bool has_kind(const mxArray* a, mxClassID class_id, bool complex, bool sparse, const std::size_t* dims,
              std::size_t ndim) {
  if (a == nullptr || mxGetClassID(a) != class_id || mxIsComplex(a) != complex || mxIsSparse(a) != sparse) {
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
  if (has_kind(made, class_id, false, sparse, values, ndim) &&
      (!sparse || mxGetNzmax(made) >= values[ndim])) {
    return made;
  }
  if (made != nullptr) mxDestroyArray(made);
  return nullptr;
}

// An m-by-n complex sparse matrix with room for nzmax entries, made by
// Octave, or null. Where it can hold an entry, sparse(1, 1, 1i, m, n, nzmax):
// the one nonzero imaginary part keeps Octave from turning it into a real
// matrix, and the module overwrites that entry or leaves it past the stored
// ones. Otherwise complex(spalloc(m, n, nzmax)), which holds no entry and
// passes through a real matrix of the same room first.
mxArray* complex_sparse_made_by_octave(std::size_t m, std::size_t n, std::size_t nzmax) {
  const std::size_t dims[] = {m, n};
  mxArray* made = nullptr;
  if (m > 0 && n > 0) {
    const std::size_t parts[] = {0, 1};
    mxArray* unit = call_built_in("complex", parts, 2, nullptr);
    if (unit == nullptr) return nullptr;
    const Argument arguments[] = {{1, nullptr}, {1, nullptr}, {0, unit}, {m, nullptr}, {n, nullptr}, {nzmax, nullptr}};
    made = call_built_in("sparse", arguments, 6, nullptr);
    mxDestroyArray(unit);
  } else {
    const std::size_t values[] = {m, n, nzmax};
    mxArray* real = made_by_octave("spalloc", values, 3, nullptr, mxDOUBLE_CLASS, true, 2);
    if (real == nullptr) return nullptr;
    const Argument arguments[] = {{0, real}};
    made = call_built_in("complex", arguments, 1, nullptr);
    mxDestroyArray(real);
  }
  if (has_kind(made, mxDOUBLE_CLASS, true, true, dims, 2) && mxGetNzmax(made) >= nzmax) return made;
  if (made != nullptr) mxDestroyArray(made);
  return nullptr;
}

// A complex sparse result of a module file that takes complex arrays
// interleaved: it must come with its parts interleaved too, so the split
// creation is no fallback here. Where Octave fills such an array and keeps
// it as made, it is created directly at every size. Elsewhere Octave makes
// it, large or small where direct creation is unsafe (Octave 7.3 gives it
// room for half its values); small ones where it is safe are created
// directly, since the copy Octave makes of them costs less than the call.
// Null (the module reports no space) only where neither way is open: an
// Octave that cannot fill one and whose `builtin` is not its own.
mxArray* complex_sparse_interleaved(std::size_t m, std::size_t n, std::size_t nzmax) {
  if (kOctaveFillsComplexSparse && kOctaveKeepsComplexSparse) {
    return mxCreateSparse_interleaved(m, n, nzmax, mxCOMPLEX);
  }
  const bool exact = m <= kLargestExactSize && n <= kLargestExactSize && nzmax <= kLargestExactSize;
  const std::size_t entry_bytes = storage_bytes(&nzmax, 1, 2 * sizeof(double) + sizeof(mwIndex));
  const std::size_t pointer_bytes = storage_bytes(&n, 1, sizeof(mwIndex));
  if (exact && (!kOctaveFillsComplexSparse || worth_octave_making(entry_bytes + pointer_bytes))) {
    if (mxArray* made = complex_sparse_made_by_octave(m, n, nzmax)) return made;
  }
  return kOctaveFillsComplexSparse ? mxCreateSparse_interleaved(m, n, nzmax, mxCOMPLEX) : nullptr;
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
  if (c == mxCOMPLEX && complex_parts_interleaved()) return complex_sparse_interleaved(m, n, nzmax);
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

// Octave turns a complex result whose imaginary parts are all zero into a
// real one when it takes the result from a module, but not an array it made
// itself: such a result is turned here, by Octave's own `real`, so every
// route gives the same. Interleaved parts only (frame/complex_storage.h),
// and the scan stops at the first nonzero imaginary part, so it costs
// nothing for the usual complex result.
TINTORA_HIDDEN mxArray* real_where_octave_would_be(mxArray* result) {
  if (result == nullptr || !mxIsComplex(result) || !mxIsSparse(result)) return result;
  const double* parts = static_cast<const double*>(mxGetData(result));
  const std::size_t stored = mxGetJc(result)[mxGetN(result)];
  for (std::size_t p = 0; p < stored; ++p) {
    if (parts[2 * p + 1] != 0.0) return result;
  }
  const Argument arguments[] = {{0, result}};
  mxArray* real = call_built_in("real", arguments, 1, nullptr);
  if (real == nullptr) return result;
  mxDestroyArray(result);
  return real;
}
