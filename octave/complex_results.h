// What the Octave adapter does for module files that take complex arrays
// interleaved (octave/complex_interleaved.cpp), beyond the host operations.
#ifndef TINTORA_OCTAVE_COMPLEX_RESULTS_H
#define TINTORA_OCTAVE_COMPLEX_RESULTS_H

#include "frame/host_api.h"

// The result itself, or, where it is complex with every imaginary part zero,
// the real array Octave would have made of it (the result then released).
__attribute__((visibility("hidden"))) mxArray* real_where_octave_would_be(mxArray* result);

#endif  // TINTORA_OCTAVE_COMPLEX_RESULTS_H
