# The check of the help files (matlab/check_help_files.cmake) on a file of
# Octave-only code: it must fail, naming exactly the lines marked
# "% rejected", so it neither misses a construct nor flags MATLAB code that
# merely looks like Octave's (strings, transposes, comments).
#   cmake -DCHECK=<check_help_files.cmake> -DFIXTURE=<file.m> -P help_files_check_rejects.cmake
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND "${CMAKE_COMMAND}" "-DHELP_FILES=${FIXTURE}" -P "${CHECK}"
                RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT failed)
  message(FATAL_ERROR "The check passed ${FIXTURE}")
endif()
get_filename_component(name "${FIXTURE}" NAME)
file(STRINGS "${FIXTURE}" lines)
set(number 0)
set(wrong "")
foreach(line IN LISTS lines)
  math(EXPR number "${number} + 1")
  string(FIND "${output}" "${name}:${number}:" reported)
  string(FIND "${line}" "% rejected" marked)
  if(marked EQUAL -1 AND NOT reported EQUAL -1)
    string(APPEND wrong "  line ${number} rejected, but MATLAB runs it: ${line}\n")
  elseif(NOT marked EQUAL -1 AND reported EQUAL -1)
    string(APPEND wrong "  line ${number} not rejected: ${line}\n")
  endif()
endforeach()
if(wrong)
  message(FATAL_ERROR "The check of the help files on ${name}:\n${wrong}Its output:\n${output}")
endif()
message(STATUS "The check rejects every Octave-only line of ${name} and nothing else")
