/* The floor of a MEX call: a module file that takes its arguments and does
   nothing. Small calls of the modules are measured against it. */
struct mxArray_tag;

void mexFunction(int nlhs, struct mxArray_tag* plhs[], int nrhs, const struct mxArray_tag* prhs[]) {
  (void)nlhs;
  (void)plhs;
  (void)nrhs;
  (void)prhs;
}
