# The self-test (tintora_selftest) must fail, naming the function, when a
# module file is broken, and the host must live to say so. Copies of a
# flavour's files go into folders whose names hold a space and a non-ASCII
# letter; in each, module files are broken in one way (VARIANTS):
#   intact      nothing: every line says ok
#   garbage     the first module's file holds bytes that are no module file
#   another     the second module's file is the third's
#   missing     the last module's file is gone, so its help file runs and
#               says which file is missing
#   faults      the files FAULTS names (name=file,...) in place of theirs:
#               module files that are wrong only from some size on
#               (tests/fixtures/late_fault.cpp); AVX2_FAULTS too, where the
#               processor has AVX2 (the test is skipped when they are all)
# In these the record of the module files is written afresh, as where a
# wrong file was built; the self-test's calls must find the fault.
#   damaged     the first four modules' files damaged by DAMAGE_SCRIPT, one
#               way each: truncated, empty, foreign, altered; they keep the
#               record the build wrote, and the check of the file itself
#               must refuse them before anything loads them
#
# EXTENSION mexa64 checks the MATLAB flavour's files in Octave, with mexext
# answering as MATLAB does on Linux (MEXEXT_DIR holds that mexext.m): Octave
# cannot run them, so every function fails at WHICH, which finds the help
# file alone, except the damaged one, refused before that by its file check.
#
#   cmake -DOCTAVE_CLI= -DMODULE_DIR= -DWORK_DIR= -DFUNCTIONS=a,b,... -DVARIANTS=a,b,...
#         [-DFAULTS=name=file,...] [-DAVX2_FAULTS=name=file,...]
#         [-DPYTHON= -DDAMAGE_SCRIPT=] [-DEXTENSION=mexa64 -DMEXEXT_DIR=]
#         -P octave_selftest_broken.cmake
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/TintoraFileRecord.cmake")

if(NOT EXTENSION)
  set(EXTENSION mex)
endif()
string(REPLACE "," ";" functions "${FUNCTIONS}")
string(REPLACE "," ";" variants "${VARIANTS}")
list(LENGTH functions count)
list(GET functions 0 first)
list(GET functions 1 second)
list(GET functions 2 third)
list(GET functions -1 last)
set(damages truncated empty foreign altered)
list(SUBLIST functions 0 4 damaged)
string(REPLACE "," ";" faults "${FAULTS}")
string(REPLACE "," ";" avx2_faults "${AVX2_FAULTS}")
if(avx2_faults)
  file(READ /proc/cpuinfo cpu)
  if(NOT cpu MATCHES "[ \t]avx2[ \n]")
    message(STATUS "No AVX2 here: the faults of AVX2 variants are left out (${AVX2_FAULTS})")
    set(avx2_faults "")
    if(NOT faults)
      message(STATUS "Skipped: no AVX2 here")
      return()
    endif()
  endif()
endif()
list(APPEND faults ${avx2_faults})
file(REMOVE_RECURSE "${WORK_DIR}")
file(GLOB files "${MODULE_DIR}/*.m" "${MODULE_DIR}/*.${EXTENSION}" "${MODULE_DIR}/${TINTORA_RECORD_NAME}")
set(wrong "")

# What a broken function's line must say (beyond FAILED), by variant or
# by damage.
set(says_garbage "${first}\\.${EXTENSION} is no module file")
set(says_missing "which finds only the help file [^\n]*The module file ${last}\\.${EXTENSION} is missing")
set(says_truncated "\\.${EXTENSION} is cut short")
set(says_empty "\\.${EXTENSION} is empty")
set(says_foreign "\\.${EXTENSION} is made for [^,;]+, not for this")
set(says_altered "\\.${EXTENSION} has SHA-256 [0-9a-f]+ where ${TINTORA_RECORD_NAME} records")

# The copy of the files, broken as `variant`; sets `broken` to the functions
# that must fail (empty: none).
function(break_copy variant folder)
  set(broken "")
  if(variant STREQUAL "garbage")
    set(broken "${first}")
    file(WRITE "${folder}/${broken}.${EXTENSION}" "no module file\n")
  elseif(variant STREQUAL "another")
    set(broken "${second}")
    file(COPY_FILE "${MODULE_DIR}/${third}.${EXTENSION}" "${folder}/${broken}.${EXTENSION}")
  elseif(variant STREQUAL "missing")
    set(broken "${last}")
    file(REMOVE "${folder}/${broken}.${EXTENSION}")
  elseif(variant STREQUAL "faults")
    foreach(fault IN LISTS faults)
      string(REGEX REPLACE "=.*" "" name "${fault}")
      string(REGEX REPLACE "^[^=]*=" "" fault_file "${fault}")
      list(APPEND broken "${name}")
      file(COPY_FILE "${fault_file}" "${folder}/${name}.${EXTENSION}")
    endforeach()
  elseif(variant STREQUAL "damaged")
    set(broken ${damaged})
    foreach(name how IN ZIP_LISTS damaged damages)
      execute_process(COMMAND "${PYTHON}" "${DAMAGE_SCRIPT}" "${folder}/${name}.${EXTENSION}" "${how}"
                      RESULT_VARIABLE failed)
      if(failed)
        message(FATAL_ERROR "Could not damage ${name}.${EXTENSION} as '${how}'")
      endif()
    endforeach()
    set(broken "${broken}" PARENT_SCOPE)
    return()
  endif()
  file(GLOB made RELATIVE "${folder}" "${folder}/*.${EXTENSION}")
  list(SORT made)
  tintora_write_file_record("${folder}" "test" ${made})
  set(broken "${broken}" PARENT_SCOPE)
endfunction()

# Runs the self-test in a copy broken as `variant`.
function(check variant)
  set(folder "${WORK_DIR}/${variant} ü")
  file(MAKE_DIRECTORY "${folder}")
  file(COPY ${files} DESTINATION "${folder}")
  break_copy("${variant}" "${folder}")
  set(path "addpath('${folder}');")
  if(MEXEXT_DIR)
    set(path "addpath('${folder}'); addpath('${MEXEXT_DIR}');")
  endif()
  execute_process(COMMAND "${OCTAVE_CLI}" --norc --no-history -q --eval "${path} tintora_selftest"
                  WORKING_DIRECTORY "${WORK_DIR}" RESULT_VARIABLE code
                  OUTPUT_VARIABLE output ERROR_VARIABLE output)
  message(STATUS "${variant}:\n${output}")
  set(problems "")
  # Octave ends with 1 after an error; a crash of the host gives another code.
  if(broken AND NOT code EQUAL 1)
    string(APPEND problems "    the self-test ended with code ${code}, not with its error (1)\n")
  elseif(NOT broken AND NOT EXTENSION STREQUAL "mex" AND NOT code EQUAL 1)
    string(APPEND problems "    the self-test ended with code ${code}, not with its error (1)\n")
  elseif(NOT broken AND EXTENSION STREQUAL "mex" AND NOT code EQUAL 0)
    string(APPEND problems "    the self-test failed\n")
  endif()
  set(failing "")
  foreach(name IN LISTS functions)
    if(name IN_LIST broken)
      list(APPEND failing "${name}")
    endif()
  endforeach()
  list(LENGTH failing failing_count)
  list(JOIN failing ", " failing)
  foreach(name IN LISTS functions)
    if(variant STREQUAL "damaged" AND name IN_LIST damaged)
      list(FIND damaged "${name}" at)
      list(GET damages ${at} how)
      set(line "FAILED  ${name}${says_${how}}")
    elseif(name IN_LIST broken)
      set(line "FAILED  ${says_${variant}}")
    elseif(EXTENSION STREQUAL "mex")
      set(line "ok  ")
    else()
      set(line "FAILED  which finds only the help file")
    endif()
    if(NOT output MATCHES "\n  ${name} +${line}")
      string(APPEND problems "    no line '${name} ${line}'\n")
    endif()
  endforeach()
  if(EXTENSION STREQUAL "mex" AND broken AND
     NOT output MATCHES "\n${failing_count} of ${count} functions failed: ${failing}\n")
    string(APPEND problems "    no summary naming ${failing} alone\n")
  endif()
  if(EXTENSION STREQUAL "mex" AND NOT broken AND NOT output MATCHES "\nAll ${count} functions passed\\.\n")
    string(APPEND problems "    no summary 'All ${count} functions passed.'\n")
  endif()
  if(NOT output MATCHES "\nhelp\\('${variant} ü'\\) lists the functions; help <name> describes one\\.\n")
    string(APPEND problems "    no last line naming help('${variant} ü')\n")
  endif()
  if(problems)
    set(wrong "${wrong}  ${variant}:\n${problems}" PARENT_SCOPE)
  endif()
endfunction()

foreach(variant IN LISTS variants)
  check(${variant})
endforeach()
if(wrong)
  message(FATAL_ERROR "The self-test on broken module files:\n${wrong}")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
