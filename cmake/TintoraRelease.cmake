# The release (target release): build/release/ holds
#   tintora-<version>-matlab.zip  the folder tintora/ with the MATLAB flavour's
#                                 .mexa64, the Windows .mexw64, the help files,
#                                 Contents.m, LICENSE and README.txt
#   tintora-<version>.tar.gz      the Octave package
#   tintora-<version>-src.tar.gz  the committed files under tintora-<version>/,
#                                 plus SOURCE_DATE_EPOCH (the tarball's date)
#   SHA256SUMS                    of the three
# The Windows module files are cross-built with MinGW-w64 in
# build/release-windows (module files only, no tests), with TINTORA_JOBS
# jobs from the environment (default nproc); the bundle's folder is laid
# out in build/release-work. Every artifact is dated by the last commit (TintoraSourceDate.cmake), so two builds of one
# commit give the same bytes: scripts/check_reproducible.sh checks that.

if(CMAKE_CROSSCOMPILING OR TINTORA_SANITIZED)
  return()
endif()
set(tintora_release_missing "")
foreach(target octave_package)
  if(NOT TARGET ${target})
    list(APPEND tintora_release_missing ${target})
  endif()
endforeach()
get_property(tintora_matlab_targets GLOBAL PROPERTY TINTORA_MATLAB_TARGETS)
if(NOT tintora_matlab_targets)
  list(APPEND tintora_release_missing "the MATLAB module files")
endif()
find_package(Python3 COMPONENTS Interpreter QUIET)
if(NOT Python3_Interpreter_FOUND)
  list(APPEND tintora_release_missing python3)
endif()
if(tintora_release_missing)
  message(STATUS "No release target: this build lacks ${tintora_release_missing}")
  return()
endif()

set(tintora_release_dir "${PROJECT_BINARY_DIR}/release")
set(tintora_release_work_dir "${PROJECT_BINARY_DIR}/release-work")
set(tintora_release_manifest "${tintora_release_work_dir}/manifest.cmake")
file(CONFIGURE OUTPUT "${tintora_release_manifest}" @ONLY CONTENT [=[
set(version "@PROJECT_VERSION@")
set(source_dir "@PROJECT_SOURCE_DIR@")
set(release_dir "@tintora_release_dir@")
set(work_dir "@tintora_release_work_dir@")
set(source_date_epoch "@TINTORA_SOURCE_DATE_EPOCH@")
set(release_date "@TINTORA_RELEASE_DATE@")
set(modules "@TINTORA_MODULES@")
set(help_files "@TINTORA_HELP_FILES@")
set(function_list "@TINTORA_FUNCTION_LIST@")
set(matlab_mex_dir "@TINTORA_MATLAB_MEX_DIR@")
set(octave_package "@PROJECT_BINARY_DIR@/package/tintora-@PROJECT_VERSION@.tar.gz")
set(windows_build_dir "@PROJECT_BINARY_DIR@/release-windows")
set(generator "@CMAKE_GENERATOR@")
set(testdata_dir "@TINTORA_TESTDATA_DIR@")
set(python "@Python3_EXECUTABLE@")
set(git "@GIT_EXECUTABLE@")
]=])

add_custom_target(release
  COMMAND "${CMAKE_COMMAND}" -DMANIFEST=${tintora_release_manifest}
          -P "${PROJECT_SOURCE_DIR}/cmake/TintoraReleaseStage.cmake"
  COMMENT "Writing the release into ${tintora_release_dir}"
  VERBATIM)
add_dependencies(release ${tintora_matlab_targets} matlab_help_files octave_package)
