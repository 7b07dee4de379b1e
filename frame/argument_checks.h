// Shared pieces of the modules' argument checks: the kinds of array a module
// accepts, and a short description of what came instead, for the message.
// The checks themselves (condition, identifier, message) stay in each
// module's entry point, so every module lists its own in one place.
#ifndef TINTORA_FRAME_ARGUMENT_CHECKS_H
#define TINTORA_FRAME_ARGUMENT_CHECKS_H

#include "frame/host_api.h"

// A sparse matrix of class double without imaginary part.
bool is_sparse_real_double(const mxArray* a);

// A full (not sparse) array of class double without imaginary part.
bool is_dense_real_double(const mxArray* a);

// What an argument is, e.g. "a sparse complex double array of size 3-by-3"
// or "a char array of size 1-by-5"; beyond six dimensions the first four
// and the count ("2-by-1-by-3-by-1-by-... (40 dimensions)"). Fixed storage,
// large enough for any class and sizes, so describing an argument while
// raising an error allocates nothing.
struct ArrayDescription {
  char text[256];
};
ArrayDescription describe_array(const mxArray* a);

#endif  // TINTORA_FRAME_ARGUMENT_CHECKS_H
