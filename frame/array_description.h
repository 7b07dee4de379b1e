// A short description of an argument, for the messages of
// frame/argument_checks.h: what came instead of what a module accepts.
#ifndef TINTORA_FRAME_ARRAY_DESCRIPTION_H
#define TINTORA_FRAME_ARRAY_DESCRIPTION_H

#include "frame/host_api.h"

// What an argument is, e.g. "a sparse complex double array of size 3-by-3"
// or "a char array of size 1-by-5"; beyond six dimensions the first four
// and the count ("2-by-1-by-3-by-1-by-... (40 dimensions)"). Fixed storage,
// large enough for any class and sizes, so describing an argument while
// raising an error allocates nothing.
struct ArrayDescription {
  char text[256];
};
ArrayDescription describe_array(const mxArray* a);

#endif  // TINTORA_FRAME_ARRAY_DESCRIPTION_H
