// The modules' common argument checks: each raises the host error its rule
// calls for, or returns. Identifiers are "Tintora:<function>:<reason>", the
// reason made of the rule and the argument's name ("invalidX", "nonSquareW");
// messages name the argument and its position and say what came:
// "W (argument 2) must be square; got size 3-by-4." A gateway calls them in
// its documented order, so the first broken rule is the one reported.
// Nothing here allocates: identifiers and messages are built on the stack.
#ifndef TINTORA_FRAME_ARGUMENT_CHECKS_H
#define TINTORA_FRAME_ARGUMENT_CHECKS_H

#include <cstddef>

#include "frame/errors.h"
#include "frame/host_api.h"
#include "frame/host_array_views.h"

// One argument as the checks name it. The reasons capitalise the name's
// first letter: x gives "invalidX".
struct CheckedArgument {
  const char* function;  // the module's name, as its identifiers give it
  const char* name;      // as the help file names the argument
  int position;          // counted from 1, as users count
  const mxArray* array;
};

// At least `expected` arguments (extra ones are not examined), named in
// `names` ("x, W"): "Expected 2 arguments (x, W); got 1." (wrongNumInputs).
void check_argument_count(const char* function, int nrhs, int expected, const char* names);

// At most `most` results, named in `results` ("y"), as a result left
// unset would be stored by Octave into a cs-list or struct array without
// complaint: "Expected at most 1 output argument (y); got 2."
// (wrongNumOutputs).
void check_result_count(const char* function, int nlhs, int most, const char* results);

// The kinds of argument the modules take, each with the words its message
// uses.
enum class ArgumentKind {
  dense_real_double_array,   // full, class double, no imaginary part
  sparse_real_double_matrix  // sparse, class double, no imaginary part
};

// The argument is of `kind`: "x (argument 1) must be a dense real double
// array; got a sparse double array of size 3-by-1." (invalid<Name>).
void check_kind(const CheckedArgument& a, ArgumentKind kind);

// The argument is square; returns its order: "W (argument 2) must be
// square; got size 3-by-4." (nonSquare<Name>).
std::size_t check_square(const CheckedArgument& a);

// The argument holds at least `count` elements, `why` saying where that
// count comes from: "x (argument 1) must hold at least 3 elements (the
// order of W); got 2." (short<Name>).
void check_element_count(const CheckedArgument& a, std::size_t count, const char* why);

// The argument has `rows` rows; returns its size: "B (argument 3) must have
// 3 rows (the order of W); got size 2-by-1." (sizeMismatch<Name>).
MatrixSize check_rows(const CheckedArgument& a, std::size_t rows, const char* why);

// The argument is rows-by-cols: "R (argument 4) must be 2-by-2 (k-by-k, k =
// columns of B); got size 2-by-3." (sizeMismatch<Name>).
void check_size(const CheckedArgument& a, std::size_t rows, std::size_t cols, const char* why);

// A rule of the module's own: identifier "Tintora:<function>:<reason>", the
// message "<name> (argument <position>) " followed by the formatted text.
[[noreturn]] void raise_argument_error(const CheckedArgument& a, const char* reason, const char* format, ...)
    __attribute__((format(TINTORA_PRINTF_FORMAT, 3, 4)));

#endif  // TINTORA_FRAME_ARGUMENT_CHECKS_H
