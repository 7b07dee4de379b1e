// Octave flavour of the host operations the modules call under names Octave's
// MEX interface does not have. Octave 7 offers the array operations only under
// their plain names, with signed 64-bit sizes and indices, and offers
// mexCallMATLAB in place of mexCallMATLABWithObject. Every other operation the
// modules call exists in Octave under the same name and C signature, so the
// linker binds those straight to Octave's library.
//
// This file sees only Octave's own declarations. The modules see the same
// operations through ours, where sizes and indices are unsigned 64-bit: the
// two agree in width and layout, so a forwarder converts pointer types and
// nothing else. Everything here is hidden, and the modules' export list keeps
// it inside each module file.
#include <mex.h>

#include <cstddef>
#include <cstdint>

static_assert(sizeof(mwSize) == sizeof(std::size_t) && sizeof(mwIndex) == sizeof(std::size_t),
              "the modules read Octave's sizes and indices as 64-bit values");

#define TINTORA_HIDDEN __attribute__((visibility("hidden")))

extern "C" {

TINTORA_HIDDEN std::size_t* mxGetIr_730(const mxArray* a) {
  return reinterpret_cast<std::size_t*>(mxGetIr(a));
}

TINTORA_HIDDEN std::size_t* mxGetJc_730(const mxArray* a) {
  return reinterpret_cast<std::size_t*>(mxGetJc(a));
}

TINTORA_HIDDEN std::size_t mxGetNzmax_730(const mxArray* a) {
  return static_cast<std::size_t>(mxGetNzmax(a));
}

TINTORA_HIDDEN std::size_t mxGetNumberOfDimensions_730(const mxArray* a) {
  return static_cast<std::size_t>(mxGetNumberOfDimensions(a));
}

TINTORA_HIDDEN const std::size_t* mxGetDimensions_730(const mxArray* a) {
  return reinterpret_cast<const std::size_t*>(mxGetDimensions(a));
}

TINTORA_HIDDEN mxArray* mxCreateDoubleMatrix_730(std::size_t m, std::size_t n, mxComplexity c) {
  return mxCreateDoubleMatrix(static_cast<mwSize>(m), static_cast<mwSize>(n), c);
}

TINTORA_HIDDEN mxArray* mxCreateSparse_730(std::size_t m, std::size_t n, std::size_t nzmax,
                                           mxComplexity c) {
  return mxCreateSparse(static_cast<mwSize>(m), static_cast<mwSize>(n),
                        static_cast<mwSize>(nzmax), c);
}

TINTORA_HIDDEN mxArray* mxCreateNumericArray_730(std::size_t ndim, const std::size_t* dims,
                                                 mxClassID class_id, mxComplexity c) {
  return mxCreateNumericArray(static_cast<mwSize>(ndim), reinterpret_cast<const mwSize*>(dims),
                              class_id, c);
}

// An error raised by the called function is not trapped here: Octave unwinds
// through the module and the module's call ends with that error, as the
// modules expect, so the result is Octave's 0 for a call that returned.
TINTORA_HIDDEN int mexCallMATLABWithObject(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[],
                                           const char* name) {
  return mexCallMATLAB(nlhs, plhs, nrhs, prhs, name);
}

}  // extern "C"
