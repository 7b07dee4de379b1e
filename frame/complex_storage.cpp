// The usual layout of this module file's complex arrays: parts apart, and
// results handed over as filled. Both in one file of their own, so that a
// module file linking other definitions first never pulls these from the
// frame library (frame/complex_storage.h).
#include "frame/complex_storage.h"

bool complex_parts_interleaved() { return false; }

mxArray* finished_result(mxArray* result) { return result; }
