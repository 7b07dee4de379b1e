# Builds the Octave package, installs it with pkg into a scratch prefix in
# WORK_DIR, checks it from a fresh Octave and uninstalls it; each step is its
# own Octave process (package_steps.m). HOME points into WORK_DIR as well, so
# nothing reaches the user's own Octave files.
#   cmake -DBUILD_DIR= -DTARBALL= -DWORK_DIR= -DOCTAVE_CLI= -DCHECK_SCRIPT=
#         -DFUNCTIONS=a,b,... [-DRESULTS_DIR= -DRESULTS_TEST=] [-DHASHES=]
#         [-DBUILD_HASHES= -DTESTDATA_DIR=]
#         -P run_package_test.cmake
# With BUILD_DIR empty the tarball is taken as it is (a host without the
# build). RESULTS_DIR and RESULTS_TEST run the tests of how results come back
# (tests/octave_results.m, with the modules' result calls in RESULTS_DIR) on
# the installed package; HASHES names a file for the package's hashes of the
# fixed real-data calls (tests/hosts/real_data_hashes.m); with BUILD_HASHES
# too, the build's module files (BUILD_DIR/octave) hash the same calls on
# TESTDATA_DIR into that file, which must equal the package's: the package
# is compiled by mkoctfile with the installing Octave's flags, and its bits
# must still be the build's.

if(BUILD_DIR)
  execute_process(COMMAND "${CMAKE_COMMAND}" --build "${BUILD_DIR}" --target octave_package
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Building the package failed")
  endif()
endif()

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/home")
set(ENV{HOME} "${WORK_DIR}/home")
set(ENV{TINTORA_PKG_WORK_DIR} "${WORK_DIR}")
set(ENV{TINTORA_PKG_TARBALL} "${TARBALL}")
set(ENV{TINTORA_PKG_FUNCTIONS} "${FUNCTIONS}")
set(ENV{TINTORA_PKG_RESULTS_DIR} "${RESULTS_DIR}")
set(ENV{TINTORA_PKG_RESULTS_TEST} "${RESULTS_TEST}")
set(ENV{TINTORA_PKG_HASHES} "${HASHES}")
get_filename_component(tests_dir "${CHECK_SCRIPT}" DIRECTORY)
set(ENV{TINTORA_PKG_HASH_SCRIPT_DIR} "${tests_dir}/../hosts")

foreach(step install check uninstall)
  message(STATUS "Package test step: ${step}")
  # In WORK_DIR: a folder with module files (build/octave) as the current
  # folder would come first on Octave's path, ahead of the package.
  execute_process(COMMAND "${OCTAVE_CLI}" --norc --no-history -q "${CHECK_SCRIPT}" ${step}
                  WORKING_DIRECTORY "${WORK_DIR}" RESULT_VARIABLE result
                  OUTPUT_VARIABLE output ERROR_VARIABLE output)
  message("${output}")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Package test step '${step}' failed (exit code ${result})")
  endif()
  # A user sees what the compiler says while the package installs: nothing.
  if(step STREQUAL "install" AND output MATCHES "[Ww]arning")
    message(FATAL_ERROR "Installing the package printed a warning (above)")
  endif()
endforeach()

# Uninstalling leaves the prefix empty, and nothing was written to HOME.
file(GLOB_RECURSE left_over LIST_DIRECTORIES true "${WORK_DIR}/prefix/*" "${WORK_DIR}/home/*")
if(left_over)
  string(REPLACE ";" "\n  " left_over "${left_over}")
  message(FATAL_ERROR "Left behind after pkg uninstall:\n  ${left_over}")
endif()
if(BUILD_HASHES)
  execute_process(COMMAND "${OCTAVE_CLI}" --norc --no-history -q --eval
                    "addpath('${tests_dir}/../hosts'); real_data_hashes('${BUILD_DIR}/octave', '${TESTDATA_DIR}', '${BUILD_HASHES}');"
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Hashing the build's results failed (exit code ${result})")
  endif()
  file(READ "${HASHES}" package_hashes)
  file(READ "${BUILD_HASHES}" build_hashes)
  if(NOT package_hashes STREQUAL build_hashes OR package_hashes STREQUAL "")
    message(FATAL_ERROR "The package's results differ from the build's: ${HASHES} against ${BUILD_HASHES}")
  endif()
  string(REGEX MATCHALL "\n" lines "${package_hashes}")
  list(LENGTH lines count)
  message(STATUS "The package's ${count} real-data results are the build's, bit for bit")
endif()
message(STATUS "Package installed, checked and uninstalled cleanly")
