# Checks the stand-in MATLAB root's libraries against the lists they stand in
# for: each defines exactly the names (and symbol versions) of MATLAB's export
# list, so linking the modules against it proves what MATLAB offers, and has
# no SONAME and needs no library, as MATLAB's. (The module files themselves
# are checked by scripts/check_module_files.py.)
#
# cmake -DLIBRARIES=libmx.so,libmex.so -DMX_EXPORTS=... -DMEX_EXPORTS=...
#       -DNM=nm -DOBJDUMP=objdump -P check_standin_libraries.cmake

cmake_minimum_required(VERSION 3.25)

set(failures "")
macro(fail text)
  string(APPEND failures "  ${text}\n")
endmacro()

function(run result)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE output RESULT_VARIABLE failed ERROR_VARIABLE errors)
  if(failed)
    message(FATAL_ERROR "${ARGN} failed: ${errors}")
  endif()
  string(REPLACE "\n" ";" output "${output}")
  set(${result} "${output}" PARENT_SCOPE)
endfunction()

# "ADDRESS TYPE NAME" lines of nm -D --defined-only; version definitions
# (type A) are not functions.
function(defined_symbols file result)
  run(lines "${NM}" -D --defined-only "${file}")
  set(names "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[0-9a-f ]* ([A-Za-z]) ([^ ]+)$" AND NOT CMAKE_MATCH_1 STREQUAL "A")
      list(APPEND names "${CMAKE_MATCH_1} ${CMAKE_MATCH_2}")
    endif()
  endforeach()
  set(${result} "${names}" PARENT_SCOPE)
endfunction()

file(STRINGS "${MX_EXPORTS}" mx_exports)
file(STRINGS "${MEX_EXPORTS}" mex_exports)

string(REPLACE "," ";" libraries "${LIBRARIES}")
foreach(library IN LISTS libraries)
  get_filename_component(name "${library}" NAME_WE)
  if(name STREQUAL "libmx")
    set(expected ${mx_exports})
  else()
    set(expected ${mex_exports})
  endif()
  defined_symbols("${library}" defined)
  list(TRANSFORM defined REPLACE "^. " "")
  list(SORT defined)
  list(SORT expected)
  if(NOT defined STREQUAL expected)
    set(extra ${defined})
    list(REMOVE_ITEM extra ${expected})
    set(missing ${expected})
    list(REMOVE_ITEM missing ${defined})
    fail("${library}: exports not MATLAB's list; extra: ${extra}; missing: ${missing}")
  endif()
  run(headers "${OBJDUMP}" -p "${library}")
  if(headers MATCHES "SONAME|NEEDED")
    fail("${library}: has a SONAME or needs a library; MATLAB's has and needs neither")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "Stand-in MATLAB libraries:\n${failures}")
endif()
message(STATUS "The stand-in libraries agree with MATLAB's export lists")
