// How the host lays out complex arrays for this module file: the real and the
// imaginary parts in two arrays of their own, or interleaved in one (real,
// imaginary, real, ...). A host learns a module file's choice from what the
// file exports, so the choice is the module file's, made when it is linked:
// frame/complex_storage.cpp answers "apart", and a module file that declares
// the interleaved interface to its host links its own definitions of both
// functions below ahead of the frame library (octave/complex_interleaved.cpp),
// which the linker then takes instead. The module objects stay the same in
// every flavour.
#ifndef TINTORA_FRAME_COMPLEX_STORAGE_H
#define TINTORA_FRAME_COMPLEX_STORAGE_H

#include "frame/host_api.h"

bool complex_parts_interleaved();

// The array the host is to receive for a result the module has filled: the
// result itself, but where the host turns complex results whose imaginary
// parts are all zero into real ones on its own route and not on another,
// which then has to be done here (octave/complex_interleaved.cpp). A module
// stores what this returns in place of the result.
mxArray* finished_result(mxArray* result);

#endif  // TINTORA_FRAME_COMPLEX_STORAGE_H
