# Turns matlab/api/prototypes.txt (MATLAB's C prototypes and values, as
# documented) into a C++ file of static_asserts on frame/host_api.h, and
# checks at build time what a compiler cannot:
# - every function declared in frame/host_api.h has a listed prototype,
# - every listed host operation is exported by MATLAB's libmx or libmex,
# - the release and every module's target interface that the version
#   reports give (cmake/TintoraModuleList.cmake, modules/list.cmake) are
#   documented values.
#
# cmake -DPROTOTYPES=... -DHOST_API=... -DMX_EXPORTS=... -DMEX_EXPORTS=...
#       -DRELEASE_TAG=0x... -DMODULE_API_VERSIONS=name=value,... -DOUTPUT=...
#       -P generate_api_check.cmake

cmake_minimum_required(VERSION 3.25)

function(fail)
  string(JOIN "" text ${ARGN})
  message(FATAL_ERROR "MATLAB interface check: ${text}")
endfunction()

# Exported names without their symbol versions (mxCreateSparse@@v7.3 -> mxCreateSparse).
function(read_exports file result)
  file(STRINGS "${file}" lines)
  list(TRANSFORM lines REPLACE "@.*$" "")
  set(${result} ${lines} PARENT_SCOPE)
endfunction()
read_exports("${MX_EXPORTS}" exports)
read_exports("${MEX_EXPORTS}" mex_exports)
list(APPEND exports ${mex_exports})

set(module_entry_points mexFunction mexfilerequiredapiversion)

set(body "")
set(listed_functions "")
file(STRINGS "${PROTOTYPES}" lines)
foreach(line IN LISTS lines)
  if(line MATCHES "^#" OR line MATCHES "^[ \t]*$")
    continue()
  elseif(line MATCHES "^type ([A-Za-z_][A-Za-z0-9_]*) (.+)$")
    string(APPEND body "static_assert(std::is_same_v<${CMAKE_MATCH_1}, ${CMAKE_MATCH_2}>, "
                       "\"${CMAKE_MATCH_1} is ${CMAKE_MATCH_2}\");\n")
  elseif(line MATCHES "^enum ([A-Za-z_][A-Za-z0-9_]*) ([A-Za-z_][A-Za-z0-9_]*) (-?[0-9]+)$")
    # The enumerator must belong to that enumeration and have that value.
    string(APPEND body "static_assert(std::is_same_v<decltype(${CMAKE_MATCH_2}), ${CMAKE_MATCH_1}> && "
                       "${CMAKE_MATCH_2} == ${CMAKE_MATCH_3}, \"${CMAKE_MATCH_2} is ${CMAKE_MATCH_3}\");\n")
  elseif(line MATCHES "^function (.*[^A-Za-z0-9_])([A-Za-z_][A-Za-z0-9_]*)\\((.*)\\)$")
    set(result "${CMAKE_MATCH_1}")
    set(name "${CMAKE_MATCH_2}")
    set(parameters "${CMAKE_MATCH_3}")
    string(STRIP "${result}" result)
    list(APPEND listed_functions ${name})
    if(NOT name IN_LIST module_entry_points AND NOT name IN_LIST exports)
      fail("${name} is not exported by MATLAB's libmx or libmex")
    endif()
    string(APPEND body "static_assert(std::is_same_v<decltype(&${name}), ${result} (*)(${parameters})>,\n"
                       "              \"${name}: ${result} ${name}(${parameters})\");\n")
  elseif(line MATCHES "^version (release|api) ([A-Za-z0-9]+) (0x[0-9A-Fa-f]+|[0-9]+)$")
    math(EXPR value "${CMAKE_MATCH_3}" OUTPUT_FORMAT HEXADECIMAL)
    set(${CMAKE_MATCH_1}_value_${CMAKE_MATCH_2} ${value})
  else()
    fail("cannot read this line of ${PROTOTYPES}: ${line}")
  endif()
endforeach()

# Every function frame/host_api.h declares (comments stripped) must be listed.
file(READ "${HOST_API}" header)
string(REGEX REPLACE "//[^\n]*" "" header "${header}")
string(REGEX MATCHALL "(^|[^A-Za-z0-9_])me?x[A-Za-z0-9_]*[ \t\n]*\\(" declared "${header}")
foreach(match IN LISTS declared)
  string(REGEX REPLACE "^[^A-Za-z]*(me?x[A-Za-z0-9_]*).*$" "\\1" name "${match}")
  if(NOT name IN_LIST listed_functions)
    fail("frame/host_api.h declares ${name}, which ${PROTOTYPES} does not list")
  endif()
endforeach()

# The release every module reports, and each module's target interface: the
# modules use the separate-complex interface (mxGetPi), so R2017b's or none.
math(EXPR release "${RELEASE_TAG}" OUTPUT_FORMAT HEXADECIMAL)
if(NOT release STREQUAL release_value_R2017b)
  fail("the modules report release ${release}; R2017b is ${release_value_R2017b}")
endif()
string(REPLACE "," ";" module_api_versions "${MODULE_API_VERSIONS}")
foreach(entry IN LISTS module_api_versions)
  string(REPLACE "=" ";" entry "${entry}")
  list(GET entry 0 module)
  list(GET entry 1 value)
  math(EXPR value "${value}" OUTPUT_FORMAT HEXADECIMAL)
  if(NOT value STREQUAL api_value_R2017b AND NOT value STREQUAL api_value_none)
    fail("${module} reports target interface ${value}; a separate-complex module reports "
         "${api_value_R2017b} (R2017b) or ${api_value_none} (none)")
  endif()
endforeach()

file(WRITE "${OUTPUT}.tmp" "\
// Generated from matlab/api/prototypes.txt by matlab/generate_api_check.cmake.
// Holds our declarations of the host operations (frame/host_api.h) to
// MATLAB's documented C prototypes and values: a wrong type fails the build.
#include <stddef.h>

#include <type_traits>

#include \"frame/host_api.h\"

// Enumerations are passed as C enums of int size.
static_assert(sizeof(mxClassID) == sizeof(int) && sizeof(mxComplexity) == sizeof(int),
              \"enumerations are int-sized\");

${body}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
