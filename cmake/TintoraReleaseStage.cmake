# Writes the release folder (see TintoraRelease.cmake):
#   cmake -DMANIFEST=<build>/release/manifest.cmake -P TintoraReleaseStage.cmake
cmake_minimum_required(VERSION 3.25)
include("${MANIFEST}")
include("${CMAKE_CURRENT_LIST_DIR}/TintoraArchive.cmake")

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "Release: ${what} failed")
  endif()
endfunction()

set(PROJECT_VERSION "${version}")
set(TINTORA_RELEASE_DATE "${release_date}")
set(name "tintora-${version}")
set(bundle "${name}-matlab.zip")
set(source_tarball "${name}-src.tar.gz")
set(package_tarball "${name}.tar.gz")

# The committed files are what the source tarball holds; module files built
# from other files would not be that release.
execute_process(COMMAND "${git}" status --porcelain --untracked-files=no
  WORKING_DIRECTORY "${source_dir}" OUTPUT_VARIABLE changed RESULT_VARIABLE not_a_clone ERROR_QUIET)
if(not_a_clone OR NOT git)
  message(FATAL_ERROR "Release: ${source_dir} is not a git clone; a release is made from one")
endif()
if(changed)
  message(WARNING "Release: uncommitted changes; the module files are built from them, "
                  "the source tarball holds the last commit:\n${changed}")
endif()

# Windows module files, cross-built with MinGW-w64 (no tests: the suites run
# under Wine from build-windows, see tests/release).
message(STATUS "Release: Windows module files in ${windows_build_dir}")
run("configuring the Windows build" "${CMAKE_COMMAND}" -S "${source_dir}" -B "${windows_build_dir}"
  -G "${generator}" --toolchain "${source_dir}/cmake/mingw-w64.cmake"
  -DCMAKE_BUILD_TYPE=Release -DTINTORA_BUILD_TESTS=OFF "-DTINTORA_TESTDATA_DIR=${testdata_dir}"
  "-DTINTORA_BUILD_BENCH=OFF" --log-level=WARNING)
set(windows_targets ${modules})
list(TRANSFORM windows_targets APPEND _mex)
# The jobs are the scripts' setting, TINTORA_JOBS (default: nproc). The outer
# make's job server does not reach this build: make hands it only to
# commands it sees as recursive makes, and this one, run from a custom
# target, would fall back to one job with a warning. So the Windows build
# gets its own job count, and the outer make's flags without their job
# settings; it runs once the rest of the release is built, alone.
set(jobs "$ENV{TINTORA_JOBS}")
if(jobs STREQUAL "")
  execute_process(COMMAND nproc OUTPUT_VARIABLE jobs OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(NOT jobs MATCHES "^[1-9][0-9]*$")
  message(FATAL_ERROR "Release: TINTORA_JOBS must be a whole number of at least 1, not '${jobs}'")
endif()
string(REPLACE " " ";" make_flags "$ENV{MAKEFLAGS}")
list(FILTER make_flags EXCLUDE REGEX "^(-j[0-9]*|--jobserver-(auth|fds)=.*)$")
list(JOIN make_flags " " make_flags)
set(ENV{MAKEFLAGS} "${make_flags}")
run("building the Windows module files" "${CMAKE_COMMAND}" --build "${windows_build_dir}"
  --parallel ${jobs} --target ${windows_targets})

# The MATLAB bundle: one folder, tintora/.
set(stage "${work_dir}/stage")
set(folder "${stage}/tintora")
file(REMOVE_RECURSE "${stage}")
file(MAKE_DIRECTORY "${folder}" "${release_dir}")
foreach(module IN LISTS modules)
  foreach(file "${matlab_mex_dir}/${module}.mexa64" "${windows_build_dir}/mex/${module}.mexw64")
    if(NOT EXISTS "${file}")
      message(FATAL_ERROR "Release: ${file} was not built")
    endif()
    get_filename_component(file_name "${file}" NAME)
    file(COPY_FILE "${file}" "${folder}/${file_name}")
  endforeach()
endforeach()

# The record the self-test checks each module file against, of the files
# exactly as they go into the bundle.
include("${CMAKE_CURRENT_LIST_DIR}/TintoraFileRecord.cmake")
set(module_file_names ${modules})
list(TRANSFORM module_file_names APPEND .mexa64 OUTPUT_VARIABLE linux_names)
list(TRANSFORM module_file_names APPEND .mexw64 OUTPUT_VARIABLE windows_names)
tintora_write_file_record("${folder}" "${version}" ${linux_names} ${windows_names})

foreach(file IN LISTS help_files)
  get_filename_component(file_name "${file}" NAME)
  file(COPY_FILE "${file}" "${folder}/${file_name}")
endforeach()
file(COPY_FILE "${source_dir}/LICENSE" "${folder}/LICENSE")
set(TINTORA_FUNCTION_LIST "${function_list}")
configure_file("${source_dir}/cmake/release_README.txt.in" "${folder}/README.txt" @ONLY)
file(GLOB staged RELATIVE "${folder}" "${folder}/*")
foreach(file IN LISTS staged)
  file(CHMOD "${folder}/${file}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()

file(REMOVE "${release_dir}/${bundle}" "${release_dir}/${source_tarball}"
            "${release_dir}/${package_tarball}" "${release_dir}/SHA256SUMS")
run("writing ${bundle}" "${python}" "${source_dir}/scripts/write_zip.py"
  "${release_dir}/${bundle}" "${stage}" tintora "${source_date_epoch}")

# The Octave package, as the octave_package target wrote it.
file(COPY_FILE "${octave_package}" "${release_dir}/${package_tarball}")

# The source tarball: the last commit's files, dated by it, and the date in
# a file of its own, which a build without .git reads.
execute_process(
  COMMAND "${git}" -c tar.umask=022 archive --format=tar
          # Before --prefix: git versions differ in whether one applies.
          "--add-virtual-file=${name}/SOURCE_DATE_EPOCH:${source_date_epoch}\n"
          "--prefix=${name}/" HEAD
  COMMAND gzip -9 --no-name
  WORKING_DIRECTORY "${source_dir}" OUTPUT_FILE "${release_dir}/${source_tarball}"
  RESULTS_VARIABLE results)
if(NOT results STREQUAL "0;0")
  message(FATAL_ERROR "Release: writing ${source_tarball} failed (${results})")
endif()

set(sums "")
foreach(file "${bundle}" "${package_tarball}" "${source_tarball}")
  file(SHA256 "${release_dir}/${file}" sum)
  string(APPEND sums "${sum}  ${file}\n")
endforeach()
file(WRITE "${release_dir}/SHA256SUMS" "${sums}")
message(STATUS "Release ${version} (${release_date}) in ${release_dir}:\n${sums}")
