# The self-test's own tests (included from octave/CMakeLists.txt when the
# tests and Octave are there): tintora_selftest passes on build/octave, and
# on copies with a broken, damaged or subtly wrong module file it fails,
# naming the function, and Octave lives to say so
# (tests/octave_selftest_broken.cmake).

add_test(NAME octave_selftest COMMAND "${TINTORA_OCTAVE_CLI}" --norc --no-history -q --eval
  "addpath('${octave_dir}'); tintora_selftest")
string(REPLACE ";" "," functions "${TINTORA_MODULES}")
set(selftest_broken "${CMAKE_COMMAND}" "-DOCTAVE_CLI=${TINTORA_OCTAVE_CLI}" "-DFUNCTIONS=${functions}"
  "-DPYTHON=${TINTORA_CHECK_PYTHON}" "-DDAMAGE_SCRIPT=${PROJECT_SOURCE_DIR}/tests/damage_module_file.py")
set(selftest_script "${PROJECT_SOURCE_DIR}/tests/octave_selftest_broken.cmake")
set(selftest_work "${PROJECT_BINARY_DIR}/octave_selftest_broken")
set(selftest_tests octave_selftest)

# Broken and damaged files, of the Octave flavour and of the MATLAB one
# (which Octave cannot run, but whose files the self-test checks the same).
add_test(NAME octave_selftest_broken COMMAND ${selftest_broken} "-DMODULE_DIR=${octave_dir}"
  "-DWORK_DIR=${selftest_work}/broken" -DVARIANTS=intact,garbage,another,missing -P "${selftest_script}")
add_test(NAME octave_selftest_damaged COMMAND ${selftest_broken} "-DMODULE_DIR=${octave_dir}"
  "-DWORK_DIR=${selftest_work}/damaged" -DVARIANTS=damaged -P "${selftest_script}")
# What a hostile folder holds: module files and records that are no regular
# files, far too large, unreadable or not text.
add_test(NAME octave_selftest_hostile COMMAND ${selftest_broken} "-DMODULE_DIR=${octave_dir}"
  "-DWORK_DIR=${selftest_work}/hostile" -DVARIANTS=hostile,record_not_utf8,record_folder,record_zero_link,record_oversized,record_unreadable
  -P "${selftest_script}")
list(APPEND selftest_tests octave_selftest_broken octave_selftest_damaged octave_selftest_hostile)
if(TARGET matlab_file_record)
  add_test(NAME matlab_selftest_damaged COMMAND ${selftest_broken} "-DMODULE_DIR=${TINTORA_MATLAB_MEX_DIR}"
    "-DWORK_DIR=${selftest_work}/matlab" -DVARIANTS=damaged,hostile -DEXTENSION=mexa64
    "-DMEXEXT_DIR=${PROJECT_SOURCE_DIR}/tests/fixtures/matlab_linux" -P "${selftest_script}")
  list(APPEND selftest_tests matlab_selftest_damaged)
endif()

# Late faults: module files right for the self-test's small calls and wrong
# in one entry, by one unit in the last place, once a result holds `from`
# entries (tests/fixtures/late_fault.cpp), at the kernels' size thresholds
# and block boundaries. Each is the module's own entry point, renamed, with
# the fault around it, linked like the module's Octave file.
# selftest_fault(<name> <label> <from> [IMAGINARY] [AVX2_PATH <path>]) makes
# the file and adds it to the round's list, selftest_round_<round>. With
# AVX2_PATH, the module's folder says where its AVX2 paths run, in
# test_fault_paths.h: on_avx2_path(path, nrhs, prhs).
set(fault_dir "${PROJECT_BINARY_DIR}/octave_selftest_faults")
function(selftest_fault name round from)
  cmake_parse_arguments(PARSE_ARGV 3 arg "IMAGINARY" "AVX2_PATH" "")
  if(NOT TARGET ${name}_wrapped_entry)
    add_library(${name}_wrapped_entry OBJECT "${PROJECT_SOURCE_DIR}/modules/${name}/${name}.cpp"
                                             "${PROJECT_SOURCE_DIR}/frame/version_report.cpp")
    target_compile_definitions(${name}_wrapped_entry PRIVATE mexFunction=tintora_wrapped_mexFunction
      TINTORA_TARGET_API_VERSION=${TINTORA_API_VERSION_${name}})
    target_include_directories(${name}_wrapped_entry PRIVATE "${PROJECT_SOURCE_DIR}")
  endif()
  set(imaginary 0)
  if(arg_IMAGINARY)
    set(imaginary 1)
  endif()
  set(path 0)
  set(paths_header "")
  if(arg_AVX2_PATH)
    set(path ${arg_AVX2_PATH})
    set(paths_header "modules/${name}/test_fault_paths.h")
    if(NOT EXISTS "${PROJECT_SOURCE_DIR}/${paths_header}")
      message(FATAL_ERROR "${paths_header} is missing: a fault on an AVX2 path needs it")
    endif()
    set(paths_header "TINTORA_FAULT_PATHS_HEADER=\"${paths_header}\"")
  endif()
  set(target ${name}_fault_${round})
  add_library(${target} SHARED "${PROJECT_SOURCE_DIR}/tests/fixtures/late_fault.cpp"
              $<TARGET_OBJECTS:${name}_wrapped_entry> $<TARGET_OBJECTS:octave_adapter> ${octave_mex_soversion_object})
  target_compile_definitions(${target} PRIVATE TINTORA_FAULT_FROM=${from} TINTORA_FAULT_IMAGINARY=${imaginary}
                             TINTORA_FAULT_AVX2_PATH=${path} ${paths_header})
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}")
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${name} PREFIX "" SUFFIX ".mex"
    LIBRARY_OUTPUT_DIRECTORY "${fault_dir}/${round}")
  target_link_libraries(${target} PRIVATE ${name}_compute frame kernels ${octave_libraries} m)
  tintora_module_link_options(${target} EXPORT_MAP "${TINTORA_OCTAVE_EXPORT_MAP}")
  set(list selftest_round_${round})
  if(arg_AVX2_PATH)
    set(list selftest_avx2_round_${round})
  endif()
  set(${list} ${${list}} "${name}=${fault_dir}/${round}/${name}.mex" PARENT_SCOPE)
endfunction()

# Six rounds at most, one fault per function in each; the entries counted
# are the stored ones of a sparse result, all of a dense one. Each module's
# folder gives its faults, faults_<name>.cmake: selftest_fault(<name> <round>
# <first wrong entry> [IMAGINARY] [AVX2_PATH <kind>]) lines, at the sizes where
# its code changes path.
foreach(name IN LISTS TINTORA_MODULES)
  if(NOT EXISTS "${PROJECT_SOURCE_DIR}/modules/${name}/faults_${name}.cmake")
    message(FATAL_ERROR "modules/${name}/faults_${name}.cmake is missing: every module has its late faults")
  endif()
  include("${PROJECT_SOURCE_DIR}/modules/${name}/faults_${name}.cmake")
endforeach()

foreach(round 1 2 3 4 5 6)
  list(JOIN selftest_round_${round} "," faults)
  list(JOIN selftest_avx2_round_${round} "," avx2_faults)
  add_test(NAME octave_selftest_faults_${round} COMMAND ${selftest_broken} "-DMODULE_DIR=${octave_dir}"
    "-DWORK_DIR=${selftest_work}/faults_${round}" -DVARIANTS=faults "-DFAULTS=${faults}"
    "-DAVX2_FAULTS=${avx2_faults}" -P "${selftest_script}")
  list(APPEND selftest_tests octave_selftest_faults_${round})
endforeach()
set_tests_properties(${selftest_tests} PROPERTIES LABELS octave TIMEOUT 300
                     SKIP_REGULAR_EXPRESSION "Skipped: no AVX2 here")
