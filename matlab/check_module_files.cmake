# Checks the MATLAB flavour's module files as MATLAB would meet them, and the
# stand-in MATLAB root's libraries against the lists they stand in for:
# - a stand-in library defines exactly the names (and symbol versions) of
#   MATLAB's export list, so linking against it proves what MATLAB offers;
# - a module needs only libmx.so, libmex.so (by those plain names) and the C
#   library, has no run path, and imports from MATLAB only listed names.
#
# cmake -DMODULES=a.mexa64,... -DSTANDIN_LIBRARIES=libmx.so,libmex.so|""
#       -DMX_EXPORTS=... -DMEX_EXPORTS=... -DNM=nm -DOBJDUMP=objdump -P check_module_files.cmake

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

# "ADDRESS TYPE NAME" or "TYPE NAME" lines of nm -D; version definitions
# (type A) are not functions.
function(dynamic_symbols file which result)
  run(lines "${NM}" -D ${which} "${file}")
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
set(matlab_names ${mx_exports} ${mex_exports})
list(TRANSFORM matlab_names REPLACE "@.*$" "")

string(REPLACE "," ";" standin_libraries "${STANDIN_LIBRARIES}")
foreach(library IN LISTS standin_libraries)
  get_filename_component(name "${library}" NAME_WE)
  if(name STREQUAL "libmx")
    set(expected ${mx_exports})
  else()
    set(expected ${mex_exports})
  endif()
  dynamic_symbols("${library}" --defined-only defined)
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

string(REPLACE "," ";" modules "${MODULES}")
foreach(module IN LISTS modules)
  get_filename_component(module_name "${module}" NAME)
  run(headers "${OBJDUMP}" -p "${module}")
  foreach(line IN LISTS headers)
    if(line MATCHES "^ *NEEDED +([^ ]+)$")
      if(NOT CMAKE_MATCH_1 MATCHES "^(libmx\\.so|libmex\\.so|libc\\.so\\.6|libm\\.so\\.6)$")
        fail("${module_name} needs ${CMAKE_MATCH_1}, which MATLAB does not provide as such")
      endif()
    elseif(line MATCHES "^ *(RPATH|RUNPATH) ")
      fail("${module_name} has a run path: ${line}")
    endif()
  endforeach()
  # Strong imports are either the C library's (versioned GLIBC_...) or MATLAB's.
  dynamic_symbols("${module}" --undefined-only imports)
  foreach(import IN LISTS imports)
    if(import MATCHES "^U ([^@]+)$" AND NOT CMAKE_MATCH_1 IN_LIST matlab_names)
      fail("${module_name} imports ${CMAKE_MATCH_1}, which MATLAB's libmx and libmex do not export")
    endif()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "MATLAB module files:\n${failures}")
endif()
list(LENGTH modules count)
message(STATUS "${count} module files and the stand-in libraries agree with MATLAB's export lists")
