// Host operations as the modules see them: the array library (mx...) and the
// extension library (mex...). These are our own declarations of the host's C
// interface; either the stand-in host (host/) or the Octave adapter (octave/)
// provides the definitions at link time.
#ifndef TINTORA_FRAME_HOST_API_H
#define TINTORA_FRAME_HOST_API_H

#include <cstddef>

extern "C" {

// Opaque host array. Argument arrays are read-only; result arrays belong to
// the host once stored in a result slot.
//
// The types carry tags of their own (mxArray_tag, mxClassID_tag, ...): a host
// may define types named mxArray or mxClassID in its own code, and under
// link-time optimisation a module file holding both would hold two different
// definitions of one type.
typedef struct mxArray_tag mxArray;

// 64-bit sizes and indices, as the _730 operations use them.
typedef std::size_t mwSize;
typedef std::size_t mwIndex;

typedef enum mxClassID_tag {
  mxUNKNOWN_CLASS = 0,
  mxCELL_CLASS = 1,
  mxSTRUCT_CLASS = 2,
  mxLOGICAL_CLASS = 3,
  mxCHAR_CLASS = 4,
  mxVOID_CLASS = 5,
  mxDOUBLE_CLASS = 6,
  mxSINGLE_CLASS = 7,
  mxINT8_CLASS = 8,
  mxUINT8_CLASS = 9,
  mxINT16_CLASS = 10,
  mxUINT16_CLASS = 11,
  mxINT32_CLASS = 12,
  mxUINT32_CLASS = 13,
  mxINT64_CLASS = 14,
  mxUINT64_CLASS = 15,
  mxFUNCTION_CLASS = 16,
  mxOPAQUE_CLASS = 17,
  mxOBJECT_CLASS = 18
} mxClassID;

typedef enum mxComplexity_tag { mxREAL = 0, mxCOMPLEX = 1 } mxComplexity;

// --- Array inspection ------------------------------------------------------
std::size_t mxGetM(const mxArray* a);
std::size_t mxGetN(const mxArray* a);
std::size_t mxGetNumberOfElements(const mxArray* a);
mwSize mxGetNumberOfDimensions_730(const mxArray* a);
const mwSize* mxGetDimensions_730(const mxArray* a);
mxClassID mxGetClassID(const mxArray* a);
bool mxIsSparse(const mxArray* a);
bool mxIsDouble(const mxArray* a);
bool mxIsUint8(const mxArray* a);
bool mxIsUint16(const mxArray* a);
bool mxIsComplex(const mxArray* a);
bool mxIsNaN(double value);

// --- Array data -------------------------------------------------------------
double* mxGetPr(const mxArray* a);
double* mxGetPi(const mxArray* a);  // null exactly when the array is real
void* mxGetData(const mxArray* a);
mwIndex* mxGetIr_730(const mxArray* a);
mwIndex* mxGetJc_730(const mxArray* a);
mwSize mxGetNzmax_730(const mxArray* a);

// --- Array creation and release --------------------------------------------
mxArray* mxCreateDoubleMatrix_730(mwSize m, mwSize n, mxComplexity c);
mxArray* mxCreateSparse_730(mwSize m, mwSize n, mwSize nzmax, mxComplexity c);
mxArray* mxCreateNumericArray_730(mwSize ndim, const mwSize* dims,
                                  mxClassID class_id, mxComplexity c);
void mxDestroyArray(mxArray* a);

// --- Scratch memory from the host allocator ---------------------------------
void* mxCalloc(std::size_t count, std::size_t size);
void* mxMalloc(std::size_t bytes);
void mxFree(void* block);

// --- Extension operations ---------------------------------------------------
// Raise a host error; the calling code is never resumed.
void mexErrMsgTxt(const char* message);
void mexErrMsgIdAndTxt(const char* identifier, const char* format, ...);
// Call a host function by name; 0 when it returned. Errors raised by it end
// the caller's call too, so a module never sees another value.
int mexCallMATLABWithObject(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[],
                            const char* name);

// --- The two functions every module exports ---------------------------------
// Everything else in a module is hidden; these two are what the host looks up.
#define TINTORA_EXPORT __attribute__((visibility("default")))
TINTORA_EXPORT void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
TINTORA_EXPORT void mexfilerequiredapiversion(unsigned int* built_by_release,
                                              unsigned int* target_api_version);

}  // extern "C"

#endif  // TINTORA_FRAME_HOST_API_H
