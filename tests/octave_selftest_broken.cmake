# The self-test (tintora_selftest) must fail, naming the function, when a
# module file is broken. Copies of the Octave files go into folders whose
# names hold a space and a non-ASCII letter; in each, one module file is
# broken in one way, chosen from the module list:
#   intact      nothing: every line says ok
#   garbage     the first module's file holds bytes that are no module file
#   another     the second module's file is the third's
#   missing     the last module's file is gone, so its help file runs and
#               says which file is missing
#   cmake -DOCTAVE_CLI= -DMODULE_DIR= -DWORK_DIR= -DFUNCTIONS=a,b,... -P octave_selftest_broken.cmake
cmake_minimum_required(VERSION 3.25)

string(REPLACE "," ";" functions "${FUNCTIONS}")
list(LENGTH functions count)
list(GET functions 0 first)
list(GET functions 1 second)
list(GET functions 2 third)
list(GET functions -1 last)
file(REMOVE_RECURSE "${WORK_DIR}")
file(GLOB files "${MODULE_DIR}/*.m" "${MODULE_DIR}/*.mex")
set(wrong "")

# Runs the self-test in a copy broken as `variant`; `broken` is the function
# that must fail (empty: none).
function(check variant broken)
  set(folder "${WORK_DIR}/${variant} ü")
  file(MAKE_DIRECTORY "${folder}")
  file(COPY ${files} DESTINATION "${folder}")
  if(variant STREQUAL "garbage")
    file(WRITE "${folder}/${broken}.mex" "no module file\n")
  elseif(variant STREQUAL "another")
    file(COPY_FILE "${MODULE_DIR}/${third}.mex" "${folder}/${broken}.mex")
  elseif(variant STREQUAL "missing")
    file(REMOVE "${folder}/${broken}.mex")
  endif()
  execute_process(COMMAND "${OCTAVE_CLI}" --norc --no-history -q
                          --eval "addpath('${folder}'); tintora_selftest"
                  WORKING_DIRECTORY "${WORK_DIR}" RESULT_VARIABLE code
                  OUTPUT_VARIABLE output ERROR_VARIABLE output)
  message(STATUS "${variant}:\n${output}")
  set(problems "")
  if(broken AND code EQUAL 0)
    string(APPEND problems "    the self-test ended without an error\n")
  elseif(NOT broken AND NOT code EQUAL 0)
    string(APPEND problems "    the self-test failed\n")
  endif()
  foreach(name IN LISTS functions)
    set(state ok)
    if(name STREQUAL broken)
      set(state FAILED)
    endif()
    if(NOT output MATCHES "\n  ${name} +${state}  ")
      string(APPEND problems "    no line '${name} ${state}'\n")
    endif()
  endforeach()
  if(broken AND NOT output MATCHES "\n1 of ${count} functions failed: ${broken}\n")
    string(APPEND problems "    no summary naming ${broken} alone\n")
  endif()
  if(NOT broken AND NOT output MATCHES "\nAll ${count} functions passed\\.\n")
    string(APPEND problems "    no summary 'All ${count} functions passed.'\n")
  endif()
  # The help file that runs in place of a missing module file names it.
  if(variant STREQUAL "missing" AND NOT output MATCHES "The module file ${broken}\\.mex is missing")
    string(APPEND problems "    the help file's error does not name ${broken}.mex as missing\n")
  endif()
  if(problems)
    set(wrong "${wrong}  ${variant}:\n${problems}" PARENT_SCOPE)
  endif()
endfunction()

check(intact "")
check(garbage "${first}")
check(another "${second}")
check(missing "${last}")
if(wrong)
  message(FATAL_ERROR "The self-test on broken module files:\n${wrong}")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
