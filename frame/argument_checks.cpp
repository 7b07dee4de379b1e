#include "frame/argument_checks.h"

#include <cstdarg>
#include <cstdio>

#include "frame/array_description.h"

namespace {

// "Tintora:<function>:<rule><Name>", the name's first letter capitalised.
struct Identifier {
  char text[128];
};

Identifier identifier(const char* function, const char* rule, const char* name) {
  Identifier id{};
  const char first = name[0] >= 'a' && name[0] <= 'z' ? static_cast<char>(name[0] - 'a' + 'A') : name[0];
  std::snprintf(id.text, sizeof id.text, "Tintora:%s:%s%c%s", function, rule, first, name[0] ? name + 1 : "");
  return id;
}

Identifier identifier(const char* function, const char* reason) {
  Identifier id{};
  std::snprintf(id.text, sizeof id.text, "Tintora:%s:%s", function, reason);
  return id;
}

bool has_kind(const mxArray* a, ArgumentKind kind) {
  const bool sparse = kind == ArgumentKind::sparse_real_double_matrix;
  return mxIsSparse(a) == sparse && mxIsDouble(a) && !mxIsComplex(a);
}

const char* kind_words(ArgumentKind kind) {
  return kind == ArgumentKind::sparse_real_double_matrix ? "a sparse real double matrix"
                                                         : "a dense real double array";
}

}  // namespace

void check_argument_count(const char* function, int nrhs, int expected, const char* names) {
  if (nrhs >= expected) return;
  raise_error(identifier(function, "wrongNumInputs").text, "Expected %d arguments (%s); got %d.", expected, names,
              nrhs);
}

void check_result_count(const char* function, int nlhs, int most, const char* results) {
  if (nlhs <= most) return;
  raise_error(identifier(function, "wrongNumOutputs").text, "Expected at most %d output argument%s (%s); got %d.",
              most, most == 1 ? "" : "s", results, nlhs);
}

void check_kind(const CheckedArgument& a, ArgumentKind kind) {
  if (has_kind(a.array, kind)) return;
  raise_error(identifier(a.function, "invalid", a.name).text, "%s (argument %d) must be %s; got %s.", a.name,
              a.position, kind_words(kind), describe_array(a.array).text);
}

std::size_t check_square(const CheckedArgument& a) {
  const MatrixSize size = matrix_size(a.array);
  if (size.rows != size.cols) {
    raise_error(identifier(a.function, "nonSquare", a.name).text,
                "%s (argument %d) must be square; got size %zu-by-%zu.", a.name, a.position, size.rows, size.cols);
  }
  return size.rows;
}

void check_element_count(const CheckedArgument& a, std::size_t count, const char* why) {
  const std::size_t elements = mxGetNumberOfElements(a.array);
  if (elements >= count) return;
  raise_error(identifier(a.function, "short", a.name).text,
              "%s (argument %d) must hold at least %zu elements (%s); got %zu.", a.name, a.position, count,
              why, elements);
}

MatrixSize check_rows(const CheckedArgument& a, std::size_t rows, const char* why) {
  const MatrixSize size = matrix_size(a.array);
  if (size.rows != rows) {
    raise_error(identifier(a.function, "sizeMismatch", a.name).text,
                "%s (argument %d) must have %zu rows (%s); got size %zu-by-%zu.", a.name, a.position, rows, why,
                size.rows, size.cols);
  }
  return size;
}

void check_size(const CheckedArgument& a, std::size_t rows, std::size_t cols, const char* why) {
  const MatrixSize size = matrix_size(a.array);
  if (size.rows == rows && size.cols == cols) return;
  raise_error(identifier(a.function, "sizeMismatch", a.name).text,
              "%s (argument %d) must be %zu-by-%zu (%s); got size %zu-by-%zu.", a.name, a.position, rows, cols, why,
              size.rows, size.cols);
}

void raise_argument_error(const CheckedArgument& a, const char* reason, const char* format, ...) {
  char rest[384];
  va_list args;
  va_start(args, format);
  std::vsnprintf(rest, sizeof rest, format, args);
  va_end(args);
  raise_error(identifier(a.function, reason).text, "%s (argument %d) %s", a.name, a.position, rest);
}
