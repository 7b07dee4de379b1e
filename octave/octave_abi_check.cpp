// Compiled, never linked: the facts octave/octave_mex_api.h relies on,
// checked against the installed Octave's own MEX header. This file sees
// Octave's declarations only, so it cannot share a translation unit (or a
// module file) with ours.
#include <mex.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

#if MX_HAS_INTERLEAVED_COMPLEX
#error "the adapter calls the separate-complex operations by their plain names"
#endif

static_assert(sizeof(mwSize) == sizeof(std::uint64_t) && sizeof(mwIndex) == sizeof(std::uint64_t),
              "the modules pass Octave's sizes and indices as unsigned 64-bit values");
static_assert(mxREAL == 0 && mxCOMPLEX == 1, "complexity values");
static_assert(mxUNKNOWN_CLASS == 0 && mxCELL_CLASS == 1 && mxSTRUCT_CLASS == 2 &&
                  mxLOGICAL_CLASS == 3 && mxCHAR_CLASS == 4 && mxVOID_CLASS == 5 &&
                  mxDOUBLE_CLASS == 6 && mxSINGLE_CLASS == 7 && mxINT8_CLASS == 8 &&
                  mxUINT8_CLASS == 9 && mxINT16_CLASS == 10 && mxUINT16_CLASS == 11 &&
                  mxINT32_CLASS == 12 && mxUINT32_CLASS == 13 && mxINT64_CLASS == 14 &&
                  mxUINT64_CLASS == 15 && mxFUNCTION_CLASS == 16,
              "class identifiers the modules compare with");
static_assert(sizeof(mxClassID) == sizeof(int) && sizeof(mxComplexity) == sizeof(int),
              "enumerations are passed as int");

// Each operation the adapter declares for itself has this signature in
// Octave, up to the sign of the size and index types.
static_assert(std::is_same_v<decltype(&mxGetNumberOfDimensions), mwSize (*)(const mxArray*)>);
static_assert(std::is_same_v<decltype(&mxGetDimensions), const mwSize* (*)(const mxArray*)>);
static_assert(std::is_same_v<decltype(&mxGetIr), mwIndex* (*)(const mxArray*)>);
static_assert(std::is_same_v<decltype(&mxGetJc), mwIndex* (*)(const mxArray*)>);
static_assert(std::is_same_v<decltype(&mxGetNzmax), mwSize (*)(const mxArray*)>);
static_assert(std::is_same_v<decltype(&mxCreateDoubleMatrix), mxArray* (*)(mwSize, mwSize, mxComplexity)>);
static_assert(std::is_same_v<decltype(&mxCreateSparse),
                             mxArray* (*)(mwSize, mwSize, mwSize, mxComplexity)>);
static_assert(std::is_same_v<decltype(&mxCreateNumericArray),
                             mxArray* (*)(mwSize, const mwSize*, mxClassID, mxComplexity)>);
static_assert(std::is_same_v<decltype(&mxCreateString), mxArray* (*)(const char*)>);
static_assert(std::is_same_v<decltype(&mxCreateDoubleScalar), mxArray* (*)(double)>);
static_assert(std::is_same_v<decltype(&mexCallMATLAB),
                             int (*)(int, mxArray**, int, mxArray**, const char*)>);

// The operations the modules call by their plain names, which bind straight
// to Octave's library: the same C signatures as frame/host_api.h declares.
static_assert(std::is_same_v<decltype(&mxGetM), std::size_t (*)(const mxArray*)>);
static_assert(std::is_same_v<decltype(&mxGetN), std::size_t (*)(const mxArray*)>);
static_assert(std::is_same_v<decltype(&mxGetNumberOfElements), std::size_t (*)(const mxArray*)>);
static_assert(std::is_same_v<decltype(&mxGetClassID), mxClassID (*)(const mxArray*)>);
static_assert(std::is_same_v<decltype(&mxIsSparse), bool (*)(const mxArray*)>);
static_assert(std::is_same_v<decltype(&mxIsDouble), bool (*)(const mxArray*)>);
static_assert(std::is_same_v<decltype(&mxIsUint8), bool (*)(const mxArray*)>);
static_assert(std::is_same_v<decltype(&mxIsUint16), bool (*)(const mxArray*)>);
static_assert(std::is_same_v<decltype(&mxIsComplex), bool (*)(const mxArray*)>);
static_assert(std::is_same_v<decltype(&mxIsNaN), bool (*)(double)>);
static_assert(std::is_same_v<decltype(&mxGetPr), double* (*)(const mxArray*)>);
static_assert(std::is_same_v<decltype(&mxGetPi), double* (*)(const mxArray*)>);
static_assert(std::is_same_v<decltype(&mxGetData), void* (*)(const mxArray*)>);
static_assert(std::is_same_v<decltype(&mxDestroyArray), void (*)(mxArray*)>);
static_assert(std::is_same_v<decltype(&mxCalloc), void* (*)(std::size_t, std::size_t)>);
static_assert(std::is_same_v<decltype(&mxMalloc), void* (*)(std::size_t)>);
static_assert(std::is_same_v<decltype(&mxFree), void (*)(void*)>);
static_assert(std::is_same_v<decltype(&mexErrMsgTxt), void (*)(const char*)>);
static_assert(std::is_same_v<decltype(&mexErrMsgIdAndTxt), void (*)(const char*, const char*, ...)>);
