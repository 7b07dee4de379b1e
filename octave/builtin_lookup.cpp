// Octave resolves a name called through mexCallMATLAB in the caller's scope:
// a local function of the calling file, a private/builtin.m beside it, a
// builtin.m on the path or a class method of char would be reached instead
// of Octave's own builtin, and whatever it returns (an array shared with
// the user's variables, one with an offset added) would become a module's
// result. Here the same look-up the call makes, with arguments of the same
// classes, is asked of Octave's symbol table and compared with the built-in
// function itself.
#include "octave/builtin_lookup.h"

#include <octave/oct.h>
#include <octave/interpreter.h>
#include <octave/symtab.h>

namespace {

octave_value_list call_arguments(const char* function, const std::size_t* values,
                                 std::size_t count, const char* class_name) {
  octave_value_list args;
  if (function != nullptr) args.append(octave_value(function));
  for (std::size_t i = 0; i < count; ++i) args.append(octave_value(static_cast<double>(values[i])));
  if (class_name != nullptr) args.append(octave_value(class_name));
  return args;
}

// Whether `name` called with args reaches Octave's own built-in function of
// that name. A look-up that fails (a user's file of the name that does not
// parse) counts as "not Octave's own": the caller then takes another way,
// and the broken file is left for the user's own calls to report.
bool reaches_octaves_own(const char* name, const octave_value_list& args) {
  octave::interpreter* interpreter = octave::interpreter::the_interpreter();
  if (interpreter == nullptr) return false;
  octave::symbol_table& symbols = interpreter->get_symbol_table();
  try {
    const octave_value reached = symbols.find_function(name, args);
    const octave_value own = symbols.find_built_in_function(name);
    return reached.is_defined() && own.is_defined() &&
           reached.function_value(true) == own.function_value(true);
  } catch (const octave::execution_exception&) {
    interpreter->recover_from_exception();
    return false;
  }
}

}  // namespace

bool builtin_is_octaves_own(const char* function, const std::size_t* values, std::size_t count,
                            const char* class_name) {
  return reaches_octaves_own("builtin", call_arguments(function, values, count, class_name));
}

bool function_is_octaves_own(const char* function, const std::size_t* values, std::size_t count,
                             const char* class_name) {
  return reaches_octaves_own(function, call_arguments(nullptr, values, count, class_name));
}
