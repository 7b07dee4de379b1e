/* The stand-in MATLAB root's interface header: our own declarations of the
   host operations the modules call (frame/host_api.h, copied beside this
   file). FindMatlab only checks that a mex.h is here; nothing includes it. */
#include "host_api.h"
