# The list of modules (modules/list.cmake) read for CMake, and written out
# for C++ and scripts. The listings made from it are in
# cmake/TintoraListings.cmake, the rules that make module files in
# cmake/TintoraModules.cmake.
#
# Adding a module: the checklist in docs/DEVELOPING.md.

# The release every module's version report gives as built by (R2017b, the
# separate-complex interface the modules use), for the code and the tests.
set(TINTORA_RELEASE_TAG 0x2017B)
add_compile_definitions(TINTORA_RELEASE_TAG=${TINTORA_RELEASE_TAG})

# tintora_module(<name> API <target interface version> GROUP "<group>"
#                [OCTAVE_COMPLEX interleaved])
# adds <name> to TINTORA_MODULES, with TINTORA_API_VERSION_<name>,
# TINTORA_GROUP_<name> and TINTORA_OCTAVE_COMPLEX_<name> (split unless
# given: how its Octave module file takes complex arrays, octave/CMakeLists.txt).
set(TINTORA_MODULES "")
function(tintora_module name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "API;GROUP;OCTAVE_COMPLEX" "")
  if(NOT DEFINED arg_API OR NOT arg_GROUP OR DEFINED arg_UNPARSED_ARGUMENTS
     OR (DEFINED arg_OCTAVE_COMPLEX AND NOT arg_OCTAVE_COMPLEX STREQUAL "interleaved"))
    message(FATAL_ERROR "tintora_module(${name} API <version> GROUP <group> [OCTAVE_COMPLEX interleaved]), not: ${ARGN}")
  endif()
  set(TINTORA_MODULES ${TINTORA_MODULES} ${name} PARENT_SCOPE)
  set(TINTORA_API_VERSION_${name} ${arg_API} PARENT_SCOPE)
  set(TINTORA_GROUP_${name} "${arg_GROUP}" PARENT_SCOPE)
  if(NOT DEFINED arg_OCTAVE_COMPLEX)
    set(arg_OCTAVE_COMPLEX split)
  endif()
  set(TINTORA_OCTAVE_COMPLEX_${name} ${arg_OCTAVE_COMPLEX} PARENT_SCOPE)
endfunction()

include("${PROJECT_SOURCE_DIR}/modules/list.cmake")

# The list as everything outside CMake reads it: tintora_modules.h (names and
# interface versions, target tintora_module_list) for C++, and
# tintora_modules.txt (one name a line) in the build folder for scripts.
set(TINTORA_MODULE_ENTRIES "")
foreach(name IN LISTS TINTORA_MODULES)
  string(APPEND TINTORA_MODULE_ENTRIES "    {\"${name}\", ${TINTORA_API_VERSION_${name}}u},\n")
endforeach()
configure_file("${CMAKE_CURRENT_LIST_DIR}/tintora_modules.h.in"
               "${PROJECT_BINARY_DIR}/generated/tintora_modules.h" @ONLY)
list(JOIN TINTORA_MODULES "\n" module_lines)
file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/tintora_modules.txt" CONTENT "${module_lines}\n")
add_library(tintora_module_list INTERFACE)
target_include_directories(tintora_module_list INTERFACE "${PROJECT_BINARY_DIR}/generated")
