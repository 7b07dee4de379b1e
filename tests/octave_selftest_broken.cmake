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
#   hostile     the same with what a hostile folder holds: a big-endian
#               header, 65535 program headers, a folder and a link to
#               /dev/zero in a module file's place
#   record_<how>  the record damaged by DAMAGE_SCRIPT as <how> says: bytes
#               that are not UTF-8, a folder or a link to /dev/zero in its
#               place, far too large, unreadable (mode 000, run as a
#               throwaway user when root); every function must fail, its
#               module file unchecked, and none of them read for ever
#
# Every broken copy must end in the self-test's own error, whose identifier
# the run prints, and within a second or so (no read without a bound).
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
# The module files the damaging variants damage, in order, and how.
set(damages_damaged truncated empty foreign altered)
set(damages_hostile big_endian many_headers folder zero_link)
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
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
set(running_as_root FALSE)
if(uid STREQUAL "0")
  set(running_as_root TRUE)
endif()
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
set(says_big_endian "\\.${EXTENSION} is a big-endian file, not little-endian")
set(says_many_headers "\\.${EXTENSION} counts 65535 program headers, far more than a module file has")
set(says_folder "\\.${EXTENSION} is a folder, not a module file")
set(says_zero_link "\\.${EXTENSION} is a link to a character device, not a module file")
# The record's damages: each function's line says its file is unchecked, and why.
set(record_says "\\.${EXTENSION} cannot be checked: ${TINTORA_RECORD_NAME} ")
set(says_record_not_utf8 "${record_says}holds a byte that is not ASCII text \\(0xE9 at byte [0-9]+\\)")
set(says_record_folder "${record_says}is a folder, not a record of module files")
set(says_record_zero_link "${record_says}is a link to a character device, not a record of module files")
set(says_record_oversized "${record_says}has [0-9]+ bytes, far more than a record of module files can have")
set(says_record_unreadable "${record_says}cannot be read: Permission denied")

function(damage file how)
  execute_process(COMMAND "${PYTHON}" "${DAMAGE_SCRIPT}" "${file}" "${how}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "Could not damage ${file} as '${how}'")
  endif()
endfunction()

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
  elseif(DEFINED damages_${variant})
    set(broken ${damaged})
    foreach(name how IN ZIP_LISTS damaged damages_${variant})
      damage("${folder}/${name}.${EXTENSION}" ${how})
    endforeach()
    set(broken "${broken}" PARENT_SCOPE)
    return()
  elseif(variant MATCHES "^record_(.*)")
    damage("${folder}/${TINTORA_RECORD_NAME}" ${CMAKE_MATCH_1})
    set(broken "${functions}" PARENT_SCOPE)
    return()
  endif()
  file(GLOB made RELATIVE "${folder}" "${folder}/*.${EXTENSION}")
  list(SORT made)
  tintora_write_file_record("${folder}" "test" ${made})
  set(broken "${broken}" PARENT_SCOPE)
endfunction()

# Runs the self-test in a copy broken as `variant`, in WORK_DIR; for the
# unreadable record as root, as a throwaway user, in a copy under /tmp that
# anyone may enter (the build may lie where only root can).
function(check variant)
  set(base "${WORK_DIR}")
  set(run_as "")
  if(variant STREQUAL "record_unreadable" AND running_as_root)
    string(RANDOM LENGTH 8 ALPHABET abcdefghijklmnopqrstuvwxyz0123456789 tag)
    set(user "tintora-st-${tag}")
    set(base "/tmp/tintora-selftest-${tag}")
  endif()
  set(folder "${base}/${variant} ü")
  file(MAKE_DIRECTORY "${folder}")
  file(CHMOD "${base}" "${folder}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
       GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  file(COPY ${files} DESTINATION "${folder}")
  break_copy("${variant}" "${folder}")
  if(user)
    execute_process(COMMAND useradd --no-create-home --shell /usr/sbin/nologin "${user}" RESULT_VARIABLE failed)
    if(failed)
      message(STATUS "${variant}: skipped, no throwaway user could be made (useradd)")
      file(REMOVE_RECURSE "${base}")
      return()
    endif()
    set(run_as runuser -u "${user}" -- env HOME=/tmp)
  endif()
  set(path "addpath('${folder}');")
  if(MEXEXT_DIR)
    set(path "addpath('${folder}'); addpath('${MEXEXT_DIR}');")
  endif()
  # A read without a bound would hang: a minute is far more than any needs.
  set(limit "")
  if(DEFINED damages_${variant} OR variant MATCHES "^record_")
    set(limit TIMEOUT 60)
  endif()
  execute_process(COMMAND ${run_as} "${OCTAVE_CLI}" --norc --no-history -q --eval
                  "${path} try, tintora_selftest, catch err, fprintf('%s: %s\\n', err.identifier, err.message), exit(1), end"
                  WORKING_DIRECTORY "${base}" RESULT_VARIABLE code ${limit}
                  OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(user)
    execute_process(COMMAND userdel "${user}")
    file(REMOVE_RECURSE "${base}")
  endif()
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
  if(code EQUAL 1 AND NOT output MATCHES "\nTintora:selftest:failed: Tintora self-test: [^\n]* failed")
    string(APPEND problems "    the self-test did not end with its error Tintora:selftest:failed\n")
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
    if(DEFINED damages_${variant} AND name IN_LIST damaged)
      list(FIND damaged "${name}" at)
      list(GET damages_${variant} ${at} how)
      set(line "FAILED  ${name}${says_${how}}")
    elseif(variant MATCHES "^record_")
      set(line "FAILED  ${name}${says_${variant}}")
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
