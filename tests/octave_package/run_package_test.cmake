# Builds the Octave package, installs it with pkg into a scratch prefix in
# WORK_DIR, checks it from a fresh Octave and uninstalls it; each step is its
# own Octave process (package_steps.m). HOME points into WORK_DIR as well, so
# nothing reaches the user's own Octave files.
#   cmake -DBUILD_DIR= -DTARBALL= -DWORK_DIR= -DOCTAVE_CLI= -DCHECK_SCRIPT=
#         -DFUNCTIONS=a,b,... -P run_package_test.cmake

execute_process(COMMAND "${CMAKE_COMMAND}" --build "${BUILD_DIR}" --target octave_package
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Building the package failed")
endif()

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/home")
set(ENV{HOME} "${WORK_DIR}/home")
set(ENV{TINTORA_PKG_WORK_DIR} "${WORK_DIR}")
set(ENV{TINTORA_PKG_TARBALL} "${TARBALL}")
set(ENV{TINTORA_PKG_FUNCTIONS} "${FUNCTIONS}")

foreach(step install check uninstall)
  message(STATUS "Package test step: ${step}")
  # In WORK_DIR: a folder with module files (build/octave) as the current
  # folder would come first on Octave's path, ahead of the package.
  execute_process(COMMAND "${OCTAVE_CLI}" --norc --no-history -q "${CHECK_SCRIPT}" ${step}
                  WORKING_DIRECTORY "${WORK_DIR}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Package test step '${step}' failed (exit code ${result})")
  endif()
endforeach()

# Uninstalling leaves the prefix empty, and nothing was written to HOME.
file(GLOB_RECURSE left_over LIST_DIRECTORIES true "${WORK_DIR}/prefix/*" "${WORK_DIR}/home/*")
if(left_over)
  string(REPLACE ";" "\n  " left_over "${left_over}")
  message(FATAL_ERROR "Left behind after pkg uninstall:\n  ${left_over}")
endif()
message(STATUS "Package installed, checked and uninstalled cleanly")
