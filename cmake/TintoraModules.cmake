# How each module of the list (cmake/TintoraModuleList.cmake) becomes a
# module file for every host flavour, and the checks of those files.

set(TINTORA_EXPORT_MAP "${PROJECT_SOURCE_DIR}/cmake/module_exports.map")
# Octave's flavour exports one name more where the Octave wants it: the MEX
# file version it checks before it runs a module.
set(TINTORA_OCTAVE_EXPORT_MAP "${PROJECT_SOURCE_DIR}/cmake/octave_module_exports.map")

# The stand-in host's module files: <name>.mexa64 on Linux, <name>.mexw64
# (a DLL) on Windows.
if(WIN32)
  set(TINTORA_MEX_EXTENSION ".mexw64")
else()
  set(TINTORA_MEX_EXTENSION ".mexa64")
endif()

# Exactly the two entry functions leave a module file: a version script
# hides everything else, including what the static libraries bring in.
# EXPORT_MAP names another version script (the Octave flavour's).
function(tintora_module_link_options target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "EXPORT_MAP" "")
  set(export_map "${TINTORA_EXPORT_MAP}")
  if(arg_EXPORT_MAP)
    set(export_map "${arg_EXPORT_MAP}")
  endif()
  if(WIN32)
    # A .def file lists the exports; nothing else is exported automatically.
    set_target_properties(${target} PROPERTIES LINK_DEPENDS "${TINTORA_EXPORT_DEF}")
    # -s: no symbol table and no debug sections, which the static MinGW
    # runtime would otherwise bring in (about four fifths of each file).
    target_link_options(${target} PRIVATE "${TINTORA_EXPORT_DEF}" -Wl,--exclude-all-symbols
                        -Wl,--no-undefined -s)
    return()
  endif()
  set_target_properties(${target} PROPERTIES LINK_DEPENDS "${export_map}")
  # Clang links its sanitizer runtimes into the executable only, so a
  # sanitized module keeps references to them until the host loads it.
  set(no_undefined -Wl,--no-undefined)
  if(TINTORA_SANITIZED AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set(no_undefined "")
  endif()
  target_link_options(${target} PRIVATE
    "-Wl,--version-script=${export_map}" -Wl,--as-needed ${no_undefined})
endfunction()

# The module-file check reads ELF and PE tables with pyelftools and pefile,
# which Debian packages for its own Python (python3-pyelftools,
# python3-pefile); a python3 earlier on the PATH may lack them.
set(TINTORA_CHECK_PYTHON /usr/bin/python3 CACHE FILEPATH
    "Python with pyelftools and pefile, for the module-file checks")

# Test <test>: scripts/check_module_files.py on the module files given after
# FILES (ELF or PE): exactly the two entry functions exported, and nothing
# imported that a host does not provide (NO_RUN_PATH: and no run path). A
# sanitized build's modules, and those given EXPORTS_ONLY, are checked for
# their exports only. ALSO_EXPORT names exports beyond the two.
function(tintora_add_module_file_check test)
  cmake_parse_arguments(PARSE_ARGV 1 arg "NO_RUN_PATH;EXPORTS_ONLY" "" "FILES;ALSO_EXPORT")
  set(options "")
  foreach(name IN LISTS arg_ALSO_EXPORT)
    list(APPEND options --also-export ${name})
  endforeach()
  if(TINTORA_SANITIZED OR arg_EXPORTS_ONLY)
    list(APPEND options --exports-only)
  elseif(arg_NO_RUN_PATH)
    list(APPEND options --no-run-path)
  endif()
  add_test(NAME ${test} COMMAND "${TINTORA_CHECK_PYTHON}" "${PROJECT_SOURCE_DIR}/scripts/check_module_files.py"
           ${options} "${PROJECT_SOURCE_DIR}/matlab/api" ${arg_FILES})
endfunction()

# A module folder holds the module's code and everything else that knows its
# behaviour; its test suites (test_*.cpp, large_*.cpp), calls for the
# concurrent-call test (reentrancy_*.cpp), libFuzzer target (fuzz_*.cpp),
# demo section (demo_*.cpp) and benchmark cases (bench_*.cpp) are no part of
# the module file.
function(tintora_module_sources name result)
  file(GLOB sources CONFIGURE_DEPENDS RELATIVE "${PROJECT_SOURCE_DIR}"
    "${PROJECT_SOURCE_DIR}/modules/${name}/*.cpp" "${PROJECT_SOURCE_DIR}/modules/${name}/*.h")
  list(FILTER sources EXCLUDE REGEX "/(test|large|reentrancy|fuzz|demo|bench)_[^/]*$")
  set(${result} ${sources} PARENT_SCOPE)
endfunction()

# <name>_compute: the module's computing part, every source beside its entry
# point <name>.cpp, as a static library that sees no host (a library with
# nothing in it when the entry point is all there is); the module's suites
# may call it directly.
# <name>_objects: the entry point and the version report, shared by every
# host flavour of the module, which links <name>_compute besides.
# <name>_mex: the module file <name>.mexa64 (.mexw64 on Windows) in build/mex/,
# linked against the stand-in host's libmx and libmex.
function(tintora_add_module name)
  tintora_module_sources(${name} sources)
  list(TRANSFORM sources PREPEND "${PROJECT_SOURCE_DIR}/")
  set(entry_point "${PROJECT_SOURCE_DIR}/modules/${name}/${name}.cpp")
  list(REMOVE_ITEM sources "${entry_point}")
  set(compute_sources ${sources})
  list(FILTER compute_sources INCLUDE REGEX "\\.cpp$")
  if(compute_sources)
    add_library(${name}_compute STATIC ${sources})
    set(scope PUBLIC)
  else()
    add_library(${name}_compute INTERFACE)
    set(scope INTERFACE)
  endif()
  target_link_libraries(${name}_compute ${scope} kernels)

  add_library(${name}_objects OBJECT "${entry_point}" "${PROJECT_SOURCE_DIR}/frame/version_report.cpp")
  target_compile_definitions(${name}_objects PRIVATE
    TINTORA_TARGET_API_VERSION=${TINTORA_API_VERSION_${name}})
  target_include_directories(${name}_objects PRIVATE "${PROJECT_SOURCE_DIR}")

  tintora_link_module(${name} ${name}_mex DIR "${PROJECT_BINARY_DIR}/mex" SUFFIX "${TINTORA_MEX_EXTENSION}"
                      LIBRARIES mx mex)
  set_property(GLOBAL APPEND PROPERTY TINTORA_MEX_TARGETS ${name}_mex)
endfunction()

# tintora_link_module(<name> <target> DIR <folder> SUFFIX <extension>
#                     LIBRARIES <host libraries>... [OBJECTS <objects>...]
#                     [EXPORT_MAP <version script>] [NO_RUN_PATH])
# The one way a module becomes a module file, for every host flavour (the
# stand-in host, on Linux and Windows alike, MATLAB and Octave): the
# module's entry point and version report, its computing part, the frame and
# the kernels, linked as DIR/<name>SUFFIX against the flavour's host
# libraries (and OBJECTS, a flavour's own), exporting exactly the entry
# functions (EXPORT_MAP: the flavour's list). NO_RUN_PATH: the file in the
# build tree is the one installed, for a host that has loaded its libraries.
function(tintora_link_module name target)
  cmake_parse_arguments(PARSE_ARGV 2 arg "NO_RUN_PATH" "DIR;SUFFIX;EXPORT_MAP" "LIBRARIES;OBJECTS")
  add_library(${target} SHARED $<TARGET_OBJECTS:${name}_objects> ${arg_OBJECTS})
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${name} PREFIX "" SUFFIX "${arg_SUFFIX}"
    LIBRARY_OUTPUT_DIRECTORY "${arg_DIR}" RUNTIME_OUTPUT_DIRECTORY "${arg_DIR}")
  if(arg_NO_RUN_PATH)
    set_target_properties(${target} PROPERTIES SKIP_BUILD_RPATH TRUE)
  endif()
  target_link_libraries(${target} PRIVATE ${name}_compute frame kernels ${arg_LIBRARIES} m)
  set(map_option "")
  if(arg_EXPORT_MAP)
    set(map_option EXPORT_MAP "${arg_EXPORT_MAP}")
  endif()
  tintora_module_link_options(${target} ${map_option})
endfunction()

# Copies `files` into `dir` at build time; the custom target `target` (built
# by default) stands for the copies.
function(tintora_copy_files target dir)
  set(copies)
  foreach(file IN LISTS ARGN)
    get_filename_component(name "${file}" NAME)
    add_custom_command(OUTPUT "${dir}/${name}"
      COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${file}" "${dir}/${name}"
      DEPENDS "${file}"
      COMMENT "Copying ${name} to ${dir}")
    list(APPEND copies "${dir}/${name}")
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${copies})
endfunction()

# The record of a flavour's module files in its folder (target <target>,
# after the module files <targets>), and at install in <install dir>, where
# the installed files differ from the built ones (their run paths change).
function(tintora_add_file_record target folder install_dir)
  set(names "")
  set(files "")
  foreach(module_target IN LISTS ARGN)
    list(APPEND names "$<TARGET_FILE_NAME:${module_target}>")
    list(APPEND files "$<TARGET_FILE:${module_target}>")
  endforeach()
  set(script "${PROJECT_SOURCE_DIR}/cmake/TintoraFileRecord.cmake")
  add_custom_command(OUTPUT "${folder}/${TINTORA_RECORD_NAME}"
    COMMAND "${CMAKE_COMMAND}" "-DFOLDER=${folder}" "-DVERSION=${PROJECT_VERSION}"
            "-DFILES=$<JOIN:${names},,>" -P "${script}"
    DEPENDS ${ARGN} ${files} "${script}"
    COMMENT "Recording the module files in ${folder}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS "${folder}/${TINTORA_RECORD_NAME}")
  install(CODE "include(\"${script}\")
    tintora_write_file_record(\"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${install_dir}\" \"${PROJECT_VERSION}\" $<JOIN:${names}, >)")
endfunction()
