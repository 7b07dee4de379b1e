// Linked into the Octave module files that read and make complex arrays with
// their parts interleaved, ahead of the frame library (frame/complex_storage.h).
// Octave hands such a file a complex argument as it keeps it, real and
// imaginary parts side by side, where a file without the marker below gets a
// copy with the parts apart, made for the call; and it takes the file's
// complex results from the same layout. The marker is the one symbol Octave
// looks for; its value is not read.
#include "frame/complex_storage.h"
#include "octave/complex_results.h"

extern "C" __attribute__((visibility("default"))) const int __mx_has_interleaved_complex__ = 1;

bool complex_parts_interleaved() { return true; }

mxArray* finished_result(mxArray* result) { return real_where_octave_would_be(result); }
