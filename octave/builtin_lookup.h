// Which function the name `builtin`, or another name, reaches from the
// module's caller. Kept
// apart from the adapter: Octave's C++ interface and its MEX interface
// declare mxArray differently and cannot share a translation unit.
#ifndef TINTORA_OCTAVE_BUILTIN_LOOKUP_H
#define TINTORA_OCTAVE_BUILTIN_LOOKUP_H

#include <cstddef>

// Whether builtin(function, values..., class_name), called by name from the
// running module, reaches Octave's own builtin. class_name may be null.
__attribute__((visibility("hidden"))) bool builtin_is_octaves_own(const char* function,
                                                                  const std::size_t* values,
                                                                  std::size_t count,
                                                                  const char* class_name);

// Whether function(values..., class_name), called by name from the running
// module, reaches Octave's own function of that name.
__attribute__((visibility("hidden"))) bool function_is_octaves_own(const char* function,
                                                                   const std::size_t* values,
                                                                   std::size_t count,
                                                                   const char* class_name);

#endif  // TINTORA_OCTAVE_BUILTIN_LOOKUP_H
