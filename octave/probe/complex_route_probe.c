/* How the Octave running this file treats a complex sparse result that a
   MEX file for the interleaved-complex interface creates directly. The
   file exports the marker by which Octave knows such a file, so Octave
   hands it complex arrays as they are kept: real and imaginary parts side
   by side.

   complex_route_probe ("fills") tells whether Octave gives a new complex
   sparse array room for all its values: 16 bytes each (one Octave release
   allocates 8, and writing the values then corrupts its heap). It asks the
   C library how large the block is, writes nothing, and answers false
   where the C library cannot tell.
   [made, at] = complex_route_probe ("make") creates and fills one (ask
   only where it fills) and also returns where its values lie; called with
   a result of an earlier call, the probe returns where that array's values
   lie now. The two places are equal exactly when the result was kept, as
   in result_route_probe.c. Addresses travel as doubles, exact below 2^53. */
#include <stddef.h>
#include <stdint.h>
#include <string.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

__attribute__((visibility("default"))) const int __mx_has_interleaved_complex__ = 1;

typedef struct mxArray_tag mxArray;
mxArray* mxCreateSparse_interleaved(size_t m, size_t n, size_t nzmax, int complexity);
mxArray* mxCreateDoubleScalar_interleaved(double value);
mxArray* mxCreateLogicalScalar_interleaved(unsigned char value);
void mxDestroyArray(mxArray* a);
void* mxGetData(const mxArray* a);
size_t* mxGetIr(const mxArray* a);
size_t* mxGetJc(const mxArray* a);
int mxGetString(const mxArray* a, char* text, size_t length);
int mxIsChar(const mxArray* a);

enum { kEntries = 4096, kComplexBytes = 16 };

static double where(const mxArray* a) { return (double)(uintptr_t)mxGetData(a); }

static int room_for_every_value(const mxArray* a) {
#if defined(__GLIBC__)
  return malloc_usable_size(mxGetData(a)) >= (size_t)kEntries * kComplexBytes;
#else
  (void)a;
  return 0;
#endif
}

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  (void)nlhs;
  if (nrhs == 1 && !mxIsChar(prhs[0])) {
    plhs[0] = mxCreateDoubleScalar_interleaved(where(prhs[0]));
    return;
  }
  char what[8] = "";
  if (nrhs == 1) mxGetString(prhs[0], what, sizeof what);
  mxArray* made = mxCreateSparse_interleaved(kEntries, 1, kEntries, 1 /* complex */);
  if (strcmp(what, "make") != 0) {
    const int fills = room_for_every_value(made);
    mxDestroyArray(made);
    plhs[0] = mxCreateLogicalScalar_interleaved((unsigned char)fills);
    return;
  }
  double* values = (double*)mxGetData(made);
  size_t* ir = mxGetIr(made);
  for (size_t i = 0; i < kEntries; ++i) {
    values[2 * i] = (double)(i + 1);
    values[2 * i + 1] = -(double)(i + 1);
    ir[i] = i;
  }
  mxGetJc(made)[1] = kEntries;
  plhs[0] = made;
  plhs[1] = mxCreateDoubleScalar_interleaved(where(made));
}
