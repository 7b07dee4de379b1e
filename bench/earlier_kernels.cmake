# bench_kernels times every kernel beside the same kernel of an earlier
# commit, so a matrix class that got slower shows in one run. That commit's
# kernels/ files, and the project headers they include, are fetched with git
# into the build folder (nothing is copied into the repository) and compiled
# inside namespace earlier, so both versions link into one program. Without
# git history (a source tarball, a shallow clone) the comparison is skipped.
#
# 0.1.0 has no tag: it names the commit whose changelog first names 0.1.0.
set(TINTORA_BENCH_EARLIER "0.1.0" CACHE STRING
    "Tag or commit whose kernels bench_kernels compares with (empty: no comparison)")
set(tintora_release_0.1.0 f2f9e03071188ad4d0b3351b20c54f8ce6f30c4a)

# Sets ${commit_var} to the full hash TINTORA_BENCH_EARLIER names, or
# ${reason_var} to why there is none.
function(tintora_earlier_commit commit_var reason_var)
  set(${commit_var} "" PARENT_SCOPE)
  set(ref "${TINTORA_BENCH_EARLIER}")
  if(ref STREQUAL "")
    set(${reason_var} "TINTORA_BENCH_EARLIER is empty" PARENT_SCOPE)
    return()
  endif()
  find_package(Git QUIET)
  if(NOT GIT_FOUND)
    set(${reason_var} "git not found" PARENT_SCOPE)
    return()
  endif()
  # The project's own clone only: a tarball unpacked inside another
  # repository must not read that one's history.
  execute_process(COMMAND "${GIT_EXECUTABLE}" rev-parse --show-toplevel
                  WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}" OUTPUT_VARIABLE top
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
  file(REAL_PATH "${PROJECT_SOURCE_DIR}" source_dir)
  if(NOT failed)
    file(REAL_PATH "${top}" top)
  endif()
  if(failed OR NOT top STREQUAL source_dir)
    set(${reason_var} "the sources are not a git clone" PARENT_SCOPE)
    return()
  endif()
  set(candidates "${ref}")
  if(DEFINED tintora_release_${ref})
    list(APPEND candidates "${tintora_release_${ref}}")
  endif()
  foreach(candidate IN LISTS candidates)
    execute_process(COMMAND "${GIT_EXECUTABLE}" rev-parse --verify --quiet "${candidate}^{commit}"
                    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}" OUTPUT_VARIABLE commit
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
    if(NOT failed)
      set(${commit_var} "${commit}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${reason_var} "commit ${ref} is not in this clone's history" PARENT_SCOPE)
endfunction()

# Fetches the commit's kernels/ files and, following their quoted includes,
# the project headers they need into ${dir}/src; sets ${sources_var} to the
# .cpp files among them and ${system_var} to their <...> includes. The list
# is kept in ${dir}/fetched.cmake: a commit's files never change.
function(tintora_fetch_earlier commit dir sources_var system_var)
  if(NOT EXISTS "${dir}/fetched.cmake")
    execute_process(COMMAND "${GIT_EXECUTABLE}" ls-tree -r --name-only "${commit}" -- kernels
                    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}" OUTPUT_VARIABLE listing
                    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    string(REPLACE "\n" ";" pending "${listing}")
    set(fetched "")
    set(sources "")
    set(system "")
    while(pending)
      list(POP_FRONT pending path)
      if(path IN_LIST fetched OR NOT path MATCHES "\\.(h|hpp|cpp|cc|inc)$")
        continue()
      endif()
      get_filename_component(folder "${dir}/src/${path}" DIRECTORY)
      file(MAKE_DIRECTORY "${folder}")
      execute_process(COMMAND "${GIT_EXECUTABLE}" show "${commit}:${path}"
                      WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}" OUTPUT_FILE "${dir}/src/${path}"
                      RESULT_VARIABLE failed ERROR_QUIET)
      if(failed)
        file(REMOVE "${dir}/src/${path}")
        continue()  # a quoted include of a system header, or one the commit lacks
      endif()
      list(APPEND fetched "${path}")
      if(path MATCHES "\\.(cpp|cc)$")
        list(APPEND sources "${path}")
      endif()
      file(STRINGS "${dir}/src/${path}" lines REGEX "^[ \t]*#[ \t]*include")
      foreach(line IN LISTS lines)
        if(line MATCHES "include[ \t]*\"([^\"]+)\"")
          list(APPEND pending "${CMAKE_MATCH_1}")
        elseif(line MATCHES "include[ \t]*<([^>]+)>")
          list(APPEND system "${CMAKE_MATCH_1}")
        endif()
      endforeach()
    endwhile()
    list(REMOVE_DUPLICATES system)
    file(WRITE "${dir}/fetched.cmake" "set(sources \"${sources}\")\nset(system \"${system}\")\n")
  endif()
  include("${dir}/fetched.cmake")
  set(${sources_var} "${sources}" PARENT_SCOPE)
  set(${system_var} "${system}" PARENT_SCOPE)
endfunction()

tintora_earlier_commit(tintora_earlier tintora_earlier_reason)
if(tintora_earlier)
  string(SUBSTRING "${tintora_earlier}" 0 7 short)
  if(TINTORA_BENCH_EARLIER MATCHES "^${short}")
    set(label "${short}")
  else()
    set(label "${TINTORA_BENCH_EARLIER} (${short})")
  endif()
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/earlier/${tintora_earlier}")
  tintora_fetch_earlier(${tintora_earlier} "${dir}" sources system)
  # The system headers first, outside the namespace, so that their include
  # guards keep them out of it.
  set(text "// Generated: the <...> includes of the kernels of ${label}.\n")
  foreach(header IN LISTS system)
    string(APPEND text "#if __has_include(<${header}>)\n#include <${header}>\n#endif\n")
  endforeach()
  file(CONFIGURE OUTPUT "${dir}/system_headers.h" CONTENT "${text}" @ONLY)
  set(wrappers "")
  foreach(source IN LISTS sources)
    string(MAKE_C_IDENTIFIER "${source}" name)
    file(CONFIGURE OUTPUT "${dir}/${name}.cpp" CONTENT
         "// Generated: ${source} of ${label} inside namespace earlier.\n#include \"system_headers.h\"\nnamespace earlier {\n#include \"${source}\"\n}  // namespace earlier\n" @ONLY)
    list(APPEND wrappers "${dir}/${name}.cpp")
  endforeach()
  add_library(earlier_kernels STATIC earlier_kernels.cpp ${wrappers})
  # The fetched tree before the project's, so that the earlier sources and
  # headers find their own versions of the project headers.
  target_include_directories(earlier_kernels PRIVATE "${dir}/src" "${dir}" "${PROJECT_SOURCE_DIR}")
  target_link_libraries(bench_kernels PRIVATE earlier_kernels)
  target_compile_definitions(bench_kernels PRIVATE "TINTORA_BENCH_EARLIER=\"${label}\"")
  message(STATUS "bench_kernels compares with the kernels of ${label}")
else()
  target_compile_definitions(bench_kernels PRIVATE "TINTORA_BENCH_NO_EARLIER=\"${tintora_earlier_reason}\"")
  message(STATUS "bench_kernels runs without an earlier kernel to compare with: ${tintora_earlier_reason}")
endif()
