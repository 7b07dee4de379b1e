/* Whether the Octave running this file keeps a MEX file's result as it was
   made, or copies it when the call returns. Called with no argument, it
   makes a result of the kind asked for ("full" double, "uint8" or
   "sparse" double) and also
   returns where that result's values lie; called with a result of an
   earlier call, it returns where that array's values lie now. The two
   places are equal exactly when the result was kept: a copy is made while
   the original still exists, so it cannot land at the same place.
   Addresses travel as doubles, exact below 2^53. */
#include <stddef.h>
#include <stdint.h>
#include <string.h>

typedef struct mxArray_tag mxArray;
mxArray* mxCreateDoubleMatrix(size_t m, size_t n, int complexity);
mxArray* mxCreateSparse(size_t m, size_t n, size_t nzmax, int complexity);
mxArray* mxCreateNumericArray(size_t ndim, const size_t* dims, int class_id, int complexity);
mxArray* mxCreateDoubleScalar(double value);
double* mxGetPr(const mxArray* a);
void* mxGetData(const mxArray* a);
size_t* mxGetIr(const mxArray* a);
size_t* mxGetJc(const mxArray* a);
int mxGetString(const mxArray* a, char* text, size_t length);
int mxIsChar(const mxArray* a);

static double where(const mxArray* a) { return (double)(uintptr_t)mxGetData(a); }

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  (void)nlhs;
  if (nrhs == 1 && !mxIsChar(prhs[0])) {
    plhs[0] = mxCreateDoubleScalar(where(prhs[0]));
    return;
  }
  char kind[8] = "full";
  if (nrhs == 1) mxGetString(prhs[0], kind, sizeof kind);
  /* Large enough that no host keeps it in a small value of its own. */
  const size_t n = 4096;
  mxArray* made;
  if (strcmp(kind, "sparse") == 0) {
    made = mxCreateSparse(n, 1, n, 0);
    double* values = mxGetPr(made);
    size_t* ir = mxGetIr(made);
    for (size_t i = 0; i < n; ++i) {
      values[i] = 1.0;
      ir[i] = i;
    }
    mxGetJc(made)[1] = n;
  } else if (strcmp(kind, "uint8") == 0) {
    const size_t dims[2] = {n, 1};
    made = mxCreateNumericArray(2, dims, 9 /* uint8 */, 0);
  } else {
    made = mxCreateDoubleMatrix(n, 1, 0);
  }
  plhs[0] = made;
  plhs[1] = mxCreateDoubleScalar(where(made));
}
