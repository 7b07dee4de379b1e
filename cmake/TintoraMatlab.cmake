# MATLAB flavour of every module: build/matlab/<name>.mexa64, the same module
# objects linked against MATLAB's libmx and libmex as CMake's FindMatlab finds
# them, with the help files beside them.
#
# Where FindMatlab finds a MATLAB (Matlab_ROOT_DIR given, or `matlab` on the
# PATH) the modules link against it. Where it finds none, a stand-in MATLAB
# root is written into the build tree (matlab/standin_root.cmake: MATLAB's
# layout, libraries exporting exactly MATLAB's names) and FindMatlab is run
# against that, so this path is configured, linked and tested here too. The
# module test suites run on build/matlab as well (CTest label matlab).
#
# matlab_add_mex is not used: it adds MATLAB's own version report, which would
# clash with ours (each module reports its own target interface version).

# Test executables that load module files: each runs a second time on
# build/matlab (TINTORA_MEX_DIR in its environment), labelled matlab, where
# the modules bind to the stand-in host the executable has loaded. Plus a
# check of the module files (as installed: no run path) and of the stand-in
# root's libraries against MATLAB's export lists.
function(tintora_add_matlab_test_runs)
  get_property(matlab_targets GLOBAL PROPERTY TINTORA_MATLAB_TARGETS)
  if(NOT matlab_targets)
    return()
  endif()
  foreach(target IN LISTS ARGN)
    set(labels matlab)
    if(target MATCHES "^large_")
      list(APPEND labels large)
    endif()
    add_dependencies(${target} ${matlab_targets})
    # A host has libmx and libmex loaded before it opens a module file; these
    # module files name them without a path, so keep both in the executable.
    target_link_options(${target} PRIVATE "LINKER:--no-as-needed")
    # The labels are set once the tests are listed, by a file CTest reads
    # after the listing: PROPERTIES reaches set_tests_properties as one flat
    # list, where "matlab;large" would split into a label and a stray
    # property name, and the large test would lose its label.
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST TEST_PREFIX "matlab."
      TEST_LIST ${target}_matlab_tests
      PROPERTIES ENVIRONMENT "TINTORA_MEX_DIR=${TINTORA_MATLAB_MEX_DIR}")
    set(label_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_matlab_labels.cmake")
    file(CONFIGURE OUTPUT "${label_file}" @ONLY CONTENT
      [=[set_tests_properties(${@target@_matlab_tests} PROPERTIES LABELS "@labels@")]=])
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${label_file}")
  endforeach()
  set(modules "")
  foreach(target IN LISTS matlab_targets)
    list(APPEND modules "$<TARGET_FILE:${target}>")
  endforeach()
  tintora_add_module_file_check(matlab_module_files NO_RUN_PATH FILES ${modules})
  set_tests_properties(matlab_module_files PROPERTIES LABELS matlab)
  if(TINTORA_MATLAB_STANDIN)
    add_test(NAME matlab_standin_libraries COMMAND "${CMAKE_COMMAND}"
      "-DLIBRARIES=${Matlab_MX_LIBRARY},${Matlab_MEX_LIBRARY}"
      "-DMX_EXPORTS=${PROJECT_SOURCE_DIR}/matlab/api/libmx-exports.txt"
      "-DMEX_EXPORTS=${PROJECT_SOURCE_DIR}/matlab/api/libmex-exports.txt"
      "-DNM=${CMAKE_NM}" "-DOBJDUMP=${CMAKE_OBJDUMP}"
      -P "${PROJECT_SOURCE_DIR}/matlab/check_standin_libraries.cmake")
    set_tests_properties(matlab_standin_libraries PROPERTIES LABELS matlab)
  endif()

  get_property(help_files GLOBAL PROPERTY TINTORA_MATLAB_HELP_FILES)
  list(FILTER help_files INCLUDE REGEX "\\.m$")
  string(JOIN "," help_files ${help_files})
  add_test(NAME matlab_help_files COMMAND "${CMAKE_COMMAND}" "-DHELP_FILES=${help_files}"
    -P "${PROJECT_SOURCE_DIR}/matlab/check_help_files.cmake")
  set_tests_properties(matlab_help_files PROPERTIES LABELS matlab)
  # The same check must see a file of Octave-only code.
  add_test(NAME matlab_help_files_check_rejects COMMAND "${CMAKE_COMMAND}"
    "-DCHECK=${PROJECT_SOURCE_DIR}/matlab/check_help_files.cmake"
    "-DFIXTURE=${PROJECT_SOURCE_DIR}/tests/fixtures/octave_only_code.m"
    -P "${PROJECT_SOURCE_DIR}/tests/help_files_check_rejects.cmake")
  set_tests_properties(matlab_help_files_check_rejects PROPERTIES LABELS matlab)
endfunction()

# A sanitized module needs the sanitizer runtimes (and their libstdc++) in
# the process that loads it; MATLAB would refuse to load it.
if(TINTORA_SANITIZED)
  message(STATUS "Sanitized build: the MATLAB module files are not built")
  return()
endif()

set(TINTORA_MATLAB_STANDIN_ROOT "${PROJECT_BINARY_DIR}/matlab-root")
set(TINTORA_MATLAB_MEX_DIR "${PROJECT_BINARY_DIR}/matlab")

# A stand-in root cached by an earlier configure is no MATLAB: look afresh,
# so a MATLAB installed since is found.
if(Matlab_ROOT_DIR STREQUAL TINTORA_MATLAB_STANDIN_ROOT)
  unset(Matlab_ROOT_DIR CACHE)
  unset(Matlab_ROOT_DIR)
endif()
# FindMatlab also takes the root from Matlab_ROOT (variable or environment).
set(tintora_matlab_requested_root "${Matlab_ROOT_DIR}${Matlab_ROOT}$ENV{Matlab_ROOT}")
find_package(Matlab QUIET)

set(TINTORA_MATLAB_STANDIN OFF)
if(NOT Matlab_FOUND)
  if(tintora_matlab_requested_root)
    message(FATAL_ERROR "FindMatlab finds no MATLAB in the root given: ${tintora_matlab_requested_root}")
  endif()
  if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
    message(STATUS "MATLAB not found: the MATLAB module files are not built")
    return()
  endif()
  include("${PROJECT_SOURCE_DIR}/matlab/standin_root.cmake")
  tintora_make_standin_matlab_root("${TINTORA_MATLAB_STANDIN_ROOT}")
  # What the search without a root left in the cache would outlive the new root.
  foreach(variable Matlab_MEX_EXTENSION Matlab_INCLUDE_DIRS Matlab_MEX_LIBRARY Matlab_MX_LIBRARY
                   Matlab_VERSION_STRING_INTERNAL Matlab_PROG_VERSION_STRING_AUTO_DETECT)
    unset(${variable} CACHE)
  endforeach()
  set(Matlab_ROOT_DIR "${TINTORA_MATLAB_STANDIN_ROOT}" CACHE PATH "MATLAB installation root" FORCE)
  set(Matlab_ROOT_DIR "${TINTORA_MATLAB_STANDIN_ROOT}")
  find_package(Matlab QUIET)
  if(NOT Matlab_FOUND OR NOT Matlab_VERSION_STRING STREQUAL "9.3")
    message(FATAL_ERROR "FindMatlab does not take the stand-in MATLAB root ${TINTORA_MATLAB_STANDIN_ROOT} "
                        "for R2017b (version '${Matlab_VERSION_STRING}')")
  endif()
  set(TINTORA_MATLAB_STANDIN ON)
  message(STATUS "MATLAB not found: building build/matlab/<name>.mexa64 against the stand-in MATLAB root")
else()
  message(STATUS "MATLAB ${Matlab_VERSION_STRING} found in ${Matlab_ROOT_DIR}: building build/matlab/<name>.${Matlab_MEX_EXTENSION}")
endif()

# MATLAB's libraries carry no SONAME. Linked by path, such a library is
# recorded in the module with that path; as an imported library without
# SONAME it is linked as -lmx and recorded as plain libmx.so, which MATLAB
# resolves to its own.
foreach(library mx mex)
  string(TOUPPER ${library} variable)
  add_library(tintora_matlab_${library} SHARED IMPORTED)
  set_target_properties(tintora_matlab_${library} PROPERTIES
    IMPORTED_LOCATION "${Matlab_${variable}_LIBRARY}" IMPORTED_NO_SONAME TRUE)
endforeach()

# Help files (read by MATLAB's help; their %! test lines are comments there),
# the self-test and the licence, beside the module files in the build tree and installed.
set(matlab_install_dir "share/tintora/matlab")
set(matlab_extra_files ${TINTORA_HELP_FILES} "${PROJECT_SOURCE_DIR}/LICENSE")
tintora_copy_files(matlab_help_files "${TINTORA_MATLAB_MEX_DIR}" ${matlab_extra_files})
install(FILES ${matlab_extra_files} DESTINATION "${matlab_install_dir}")
set_property(GLOBAL PROPERTY TINTORA_MATLAB_HELP_FILES ${matlab_extra_files})

foreach(name IN LISTS TINTORA_MODULES)
  # No run path: MATLAB loads its own libmx and libmex before any module, and
  # the file in the build tree is the one installed.
  tintora_link_module(${name} ${name}_matlab DIR "${TINTORA_MATLAB_MEX_DIR}" SUFFIX ".${Matlab_MEX_EXTENSION}"
                      LIBRARIES tintora_matlab_mx tintora_matlab_mex NO_RUN_PATH)
  add_dependencies(${name}_matlab matlab_help_files)
  install(TARGETS ${name}_matlab LIBRARY DESTINATION "${matlab_install_dir}")
  set_property(GLOBAL APPEND PROPERTY TINTORA_MATLAB_TARGETS ${name}_matlab)
endforeach()
get_property(matlab_targets GLOBAL PROPERTY TINTORA_MATLAB_TARGETS)
tintora_add_file_record(matlab_file_record "${TINTORA_MATLAB_MEX_DIR}" "${matlab_install_dir}" ${matlab_targets})
