# Where the demo (tintora_demo) makes its own folder for the pictures, under
# odd temporary folders; one Octave run a case:
#   tmp      TMPDIR a folder: the run's folder is made in it
#   missing  TMPDIR names a folder that does not exist: the run's folder is
#            made in the system's temporary folder (P_tmpdir), and nothing
#            where TMPDIR points
#   file     TMPDIR names a file: the error Tintora:demo:folder, saying so
# A run's folder left behind (a demo that keeps its pictures) is removed.
#
#   cmake -DOCTAVE_CLI= -DDEMO_DIR= -DTESTDATA_DIR= -DWORK_DIR= -P octave_demo_folder.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/tmp")
file(WRITE "${WORK_DIR}/file" "a file, not a folder\n")
set(wrong "")

function(escape_regex text out)
  string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Runs the demo with TMPDIR set to tmpdir; checks that it ends with code
# `code`, that its output matches `expected` and that its folder for the
# pictures, when it names one, lies directly in `parent` (empty: the
# system's temporary folder).
function(check label tmpdir code expected parent)
  set(ENV{TMPDIR} "${tmpdir}")
  execute_process(COMMAND "${OCTAVE_CLI}" --norc --no-history -q --eval
                  "fprintf('System temporary folder: %s\\n', P_tmpdir()); addpath('${DEMO_DIR}'); try, tintora_demo('${TESTDATA_DIR}'), catch err, fprintf('%s: %s\\n', err.identifier, err.message), exit(1), end"
                  WORKING_DIRECTORY "${WORK_DIR}" RESULT_VARIABLE result TIMEOUT 120
                  OUTPUT_VARIABLE output ERROR_VARIABLE output)
  unset(ENV{TMPDIR})
  message(STATUS "${label} (TMPDIR=${tmpdir}):\n${output}")
  set(problems "")
  if(NOT result STREQUAL code)
    string(APPEND problems "    the demo ended with ${result}, not ${code}\n")
  endif()
  if(NOT output MATCHES "${expected}")
    string(APPEND problems "    no output matching '${expected}'\n")
  endif()
  string(REGEX MATCH "^System temporary folder: ([^\n]*)\n" line "${output}")
  set(system_tmp "${CMAKE_MATCH_1}")
  string(REGEX REPLACE "/$" "" system_tmp "${system_tmp}")
  if(NOT parent)
    set(parent "${system_tmp}")
  endif()
  if(output MATCHES "\nPictures: ([^\n]*)\n")
    set(folder "${CMAKE_MATCH_1}")
    escape_regex("${parent}" parent_regex)
    if(NOT folder MATCHES "^${parent_regex}/[^/]+$")
      string(APPEND problems "    the pictures went to ${folder}, not to a folder of their own in ${parent}\n")
    elseif(IS_DIRECTORY "${folder}")
      file(REMOVE_RECURSE "${folder}")
    endif()
  endif()
  if(EXISTS "${WORK_DIR}/missing")
    string(APPEND problems "    ${WORK_DIR}/missing was made\n")
  endif()
  if(problems)
    set(wrong "${wrong}  ${label}:\n${problems}" PARENT_SCOPE)
  endif()
endfunction()

escape_regex("${WORK_DIR}" work)
check(tmp "${WORK_DIR}/tmp" 0 "\nPictures: ${work}/tmp/" "${WORK_DIR}/tmp")
check(missing "${WORK_DIR}/missing/deeper" 0
      "TMPDIR names ${work}/missing/deeper, which does not exist: the pictures go to " "")
check(file "${WORK_DIR}/file" 1
      "\nTintora:demo:folder: tintora_demo: TMPDIR names ${work}/file, which is not a folder" "")
if(wrong)
  message(FATAL_ERROR "The demo's folder under odd temporary folders:\n${wrong}")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
