// Compiled, never linked, as octave/octave_abi_check.cpp is: the operation
// the adapter calls for module files that take complex arrays interleaved,
// checked against Octave's own declaration of it, which Octave's header
// gives only to such files.
#define MX_HAS_INTERLEAVED_COMPLEX 1
#include <mex.h>

#include <type_traits>

static_assert(std::is_same_v<decltype(&mxCreateSparse_interleaved),
                             mxArray* (*)(mwSize, mwSize, mwSize, mxComplexity)>);
