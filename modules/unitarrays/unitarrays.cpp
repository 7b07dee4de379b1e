// unitarrays: every requested result gets its own array of ones, made by the
// host from the caller's arguments exactly as given. The module itself does
// no array work, so it needs only the extension library.
#include "frame/host_api.h"

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  // The host call takes a non-const argument array but only reads it.
  mxArray** args = const_cast<mxArray**>(prhs);
  for (int i = 0; i < nlhs; ++i) {
    mexCallMATLABWithObject(1, &plhs[i], nrhs, args, "ones");
  }
}
