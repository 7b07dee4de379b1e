# The Octave package build/package/tintora-<version>.tar.gz (target
# octave_package, part of every build), which users install with `pkg install`. It is
# self-contained: DESCRIPTION, COPYING, INDEX, inst/ with the help files, the
# contents listing, the demo and the data the demo reads, and src/ with copies
# of the module sources and a Makefile that builds each module with mkoctfile,
# so installing needs Octave's development files and a C++ compiler, no CMake.
#
# Included from octave/CMakeLists.txt once mkoctfile is known to be there;
# expects TINTORA_OCTAVE_CLI.

# The whole test data folder goes to inst/testdata (about 1 MB packed), with
# its README (origins, licences, citations) and checksums: the demo reads it
# by default, and `test <name>` after `pkg install` runs every test a clone
# runs, data included.
file(GLOB_RECURSE TINTORA_PACKAGE_DATA CONFIGURE_DEPENDS RELATIVE "${TINTORA_TESTDATA_DIR}"
  "${TINTORA_TESTDATA_DIR}/*")

set(package_name tintora-${PROJECT_VERSION})
set(package_build_dir "${PROJECT_BINARY_DIR}/package")
set(package_tarball "${package_build_dir}/${package_name}.tar.gz")
set(package_files_dir "${PROJECT_SOURCE_DIR}/octave/package")

# Module sources, relative to the source folder; src/ keeps the same layout
# so the sources' include paths hold as they are.
file(GLOB package_sources CONFIGURE_DEPENDS RELATIVE "${PROJECT_SOURCE_DIR}"
  "${PROJECT_SOURCE_DIR}/frame/*.cpp" "${PROJECT_SOURCE_DIR}/frame/*.h"
  "${PROJECT_SOURCE_DIR}/kernels/*.cpp" "${PROJECT_SOURCE_DIR}/kernels/*.h")
# Each module's compiled sources, as its module file is linked from them in
# every flavour (tintora_link_module): its own and the version report.
set(package_api_versions)
set(package_complex_layouts)
set(package_module_sources)
foreach(name IN LISTS TINTORA_MODULES)
  tintora_module_sources(${name} module_sources)
  list(APPEND package_sources ${module_sources})
  list(APPEND package_api_versions "${TINTORA_API_VERSION_${name}}")
  list(APPEND package_complex_layouts "${TINTORA_OCTAVE_COMPLEX_${name}}")
  list(FILTER module_sources INCLUDE REGEX "\\.cpp$")
  list(APPEND module_sources frame/version_report.cpp)
  list(JOIN module_sources " " module_sources)
  list(APPEND package_module_sources "${module_sources}")
endforeach()
list(APPEND package_sources octave/octave_adapter.cpp octave/octave_mex_api.h octave/builtin_lookup.cpp
                            octave/builtin_lookup.h octave/complex_interleaved.cpp octave/complex_results.h
                            octave/probe/result_route_probe.c octave/probe/complex_route_probe.c
                            octave/probe/result_route.m)

# Files for inst/, as absolute paths.
set(package_inst_files ${TINTORA_HELP_FILES} "${TINTORA_DEMO_FILE}"
                       "${PROJECT_SOURCE_DIR}/octave/__tintora_testdata__.m")

# Everything the staging script needs, rewritten only when it changes.
set(package_manifest "${package_build_dir}/manifest.cmake")
file(CONFIGURE OUTPUT "${package_manifest}" @ONLY CONTENT [=[
set(version "@PROJECT_VERSION@")
set(source_dir "@PROJECT_SOURCE_DIR@")
set(package_files_dir "@package_files_dir@")
set(index_file "@TINTORA_PACKAGE_INDEX_FILE@")
set(export_map "@TINTORA_OCTAVE_EXPORT_MAP@")
set(testdata_dir "@TINTORA_TESTDATA_DIR@")
set(package_data "@TINTORA_PACKAGE_DATA@")
set(sources "@package_sources@")
set(inst_files "@package_inst_files@")
set(modules "@TINTORA_MODULES@")
set(title_groups "@TINTORA_PACKAGE_TITLE_GROUPS@")
set(group_lines "@TINTORA_PACKAGE_GROUP_LINES@")
set(api_versions "@package_api_versions@")
set(complex_layouts "@package_complex_layouts@")
set(module_sources "@package_module_sources@")
set(release_tag "@TINTORA_RELEASE_TAG@")
set(code_flags "@TINTORA_MODULE_CODE_FLAGS@")
set(package_dir "@package_build_dir@/@package_name@")
set(tarball "@package_tarball@")
set(source_date_epoch "@TINTORA_SOURCE_DATE_EPOCH@")
]=])

set(package_inputs "${PROJECT_SOURCE_DIR}/LICENSE" "${TINTORA_OCTAVE_EXPORT_MAP}" "${TINTORA_PACKAGE_INDEX_FILE}"
                   ${package_inst_files})
list(TRANSFORM package_sources PREPEND "${PROJECT_SOURCE_DIR}/" OUTPUT_VARIABLE source_paths)
list(APPEND package_inputs ${source_paths})
file(GLOB package_own_files CONFIGURE_DEPENDS "${package_files_dir}/*")
list(APPEND package_inputs ${package_own_files})
# A missing data file is reported by the staging script, by name.
foreach(file IN LISTS TINTORA_PACKAGE_DATA)
  if(EXISTS "${TINTORA_TESTDATA_DIR}/${file}")
    list(APPEND package_inputs "${TINTORA_TESTDATA_DIR}/${file}")
  endif()
endforeach()

set(stage_script "${PROJECT_SOURCE_DIR}/cmake/TintoraOctavePackageStage.cmake")
add_custom_command(OUTPUT "${package_tarball}"
  COMMAND "${CMAKE_COMMAND}" -DMANIFEST=${package_manifest} -P "${stage_script}"
  DEPENDS "${package_manifest}" "${stage_script}" ${package_inputs}
  COMMENT "Writing the Octave package ${package_name}.tar.gz"
  VERBATIM)
# Part of every build (under a second): the package file is there after
# scripts/build.sh, as the README tells users.
add_custom_target(octave_package ALL DEPENDS "${package_tarball}")

# Install the package into a scratch package prefix in the build folder, then
# test and ask for help on every function in a fresh Octave, run the tests of
# how results come back on it, hash the fixed real-data calls on it and on the
# build's module files (the same bits, whatever flags the installing Octave
# adds), and uninstall. Octave's package lists are pointed into the same
# folder, and HOME too, so the user's own packages are neither read nor
# touched.
if(TINTORA_BUILD_TESTS AND TINTORA_OCTAVE_CLI)
  string(REPLACE ";" "," functions "${TINTORA_MODULES}")
  add_test(NAME octave_package COMMAND "${CMAKE_COMMAND}"
    -DBUILD_DIR=${PROJECT_BINARY_DIR}
    -DTARBALL=${package_tarball}
    -DWORK_DIR=${package_build_dir}/test
    -DOCTAVE_CLI=${TINTORA_OCTAVE_CLI}
    -DCHECK_SCRIPT=${PROJECT_SOURCE_DIR}/tests/octave_package/package_steps.m
    -DFUNCTIONS=${functions}
    -DRESULTS_DIR=${results_dir}
    -DRESULTS_TEST=${PROJECT_SOURCE_DIR}/tests/octave_results.m
    -DHASHES=${package_build_dir}/hashes-package.txt
    -DBUILD_HASHES=${package_build_dir}/hashes-build.txt
    -DTESTDATA_DIR=${TINTORA_TESTDATA_DIR}
    -P "${PROJECT_SOURCE_DIR}/tests/octave_package/run_package_test.cmake")
  set_tests_properties(octave_package PROPERTIES LABELS octave TIMEOUT 900
    # pkg runs make with as many jobs as OMP_NUM_THREADS allows.
    # The package's own copy of the test data is what its tests must find.
    ENVIRONMENT "TINTORA_TESTDATA_DIR=;OMP_NUM_THREADS=2")
endif()
