// The operations of Octave's MEX interface that the adapter calls under
// names the modules do not use, declared here with the modules' own types
// (frame/host_api.h), so that a module file holds one declaration of every
// name. Octave's own declarations differ only where the ABI does not:
// Octave's sizes and indices are signed 64-bit, ours unsigned 64-bit (same
// width and passing); octave/octave_abi_check.cpp checks that against
// Octave's header at build time.
#ifndef TINTORA_OCTAVE_OCTAVE_MEX_API_H
#define TINTORA_OCTAVE_OCTAVE_MEX_API_H

#include "frame/host_api.h"

extern "C" {

mwSize mxGetNumberOfDimensions(const mxArray* a);
const mwSize* mxGetDimensions(const mxArray* a);
mwIndex* mxGetIr(const mxArray* a);
mwIndex* mxGetJc(const mxArray* a);
mwSize mxGetNzmax(const mxArray* a);

mxArray* mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity c);
mxArray* mxCreateSparse(mwSize m, mwSize n, mwSize nzmax, mxComplexity c);
// The same array with its complex parts interleaved, for a module file that
// carries Octave's marker of the interleaved interface.
mxArray* mxCreateSparse_interleaved(mwSize m, mwSize n, mwSize nzmax, mxComplexity c);
mxArray* mxCreateNumericArray(mwSize ndim, const mwSize* dims, mxClassID class_id,
                              mxComplexity c);
mxArray* mxCreateString(const char* text);
mxArray* mxCreateDoubleScalar(double value);

int mexCallMATLAB(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[], const char* name);

}  // extern "C"

#endif  // TINTORA_OCTAVE_OCTAVE_MEX_API_H
