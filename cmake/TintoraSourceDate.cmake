# The date of the sources, which every dated artifact carries instead of the
# day it was built, so two builds of one commit give the same bytes:
#   TINTORA_SOURCE_DATE_EPOCH  seconds since 1970 (UTC)
#   TINTORA_RELEASE_DATE       the same day as dd-Mmm-yyyy, as MATLAB's `ver`
#                              reads it from the second line of Contents.m
#
# Taken from, in this order: SOURCE_DATE_EPOCH in the environment; the last
# commit's time when the source folder is a git clone; the file
# SOURCE_DATE_EPOCH a source tarball carries (it has no .git).

set(tintora_date_file "${PROJECT_SOURCE_DIR}/SOURCE_DATE_EPOCH")
set(TINTORA_SOURCE_DATE_EPOCH "")
set(tintora_date_origin "")
find_package(Git QUIET)

if(NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(TINTORA_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
  set(tintora_date_origin "SOURCE_DATE_EPOCH in the environment")
else()
  if(GIT_EXECUTABLE)
    # Only a clone of this project counts, not one the source folder sits in.
    execute_process(COMMAND "${GIT_EXECUTABLE}" rev-parse --show-toplevel --absolute-git-dir
      WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}" OUTPUT_VARIABLE git_dirs
      RESULT_VARIABLE git_failed ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    string(REPLACE "\n" ";" git_dirs "${git_dirs}")
    set(git_top "")
    if(NOT git_failed AND git_dirs)
      list(GET git_dirs 0 git_top)
      file(REAL_PATH "${git_top}" git_top)
      file(REAL_PATH "${PROJECT_SOURCE_DIR}" source_real)
    endif()
    if(git_top AND git_top STREQUAL source_real)
      execute_process(COMMAND "${GIT_EXECUTABLE}" log -1 --format=%ct
        WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}" OUTPUT_VARIABLE TINTORA_SOURCE_DATE_EPOCH
        RESULT_VARIABLE git_failed ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
      set(tintora_date_origin "the last commit")
      # A new commit or checkout moves HEAD's log: configure again.
      list(GET git_dirs 1 git_dir)
      foreach(moved "${git_dir}/logs/HEAD" "${git_dir}/HEAD")
        if(EXISTS "${moved}")
          set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${moved}")
          break()
        endif()
      endforeach()
    endif()
  endif()
  if(TINTORA_SOURCE_DATE_EPOCH STREQUAL "" AND EXISTS "${tintora_date_file}")
    file(STRINGS "${tintora_date_file}" TINTORA_SOURCE_DATE_EPOCH LIMIT_COUNT 1)
    set(tintora_date_origin "${tintora_date_file}")
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${tintora_date_file}")
  endif()
endif()

if(NOT TINTORA_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  # Neither a clone nor a source tarball: a build of loose files, dated today.
  string(TIMESTAMP TINTORA_SOURCE_DATE_EPOCH "%s" UTC)
  message(STATUS "Source date: no git clone and no ${tintora_date_file}; using the current time")
endif()

# string(TIMESTAMP) formats SOURCE_DATE_EPOCH from the environment when set.
set(tintora_saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} "${TINTORA_SOURCE_DATE_EPOCH}")
string(TIMESTAMP TINTORA_RELEASE_DATE "%d-%b-%Y" UTC)
if(tintora_saved_epoch STREQUAL "")
  unset(ENV{SOURCE_DATE_EPOCH})
else()
  set(ENV{SOURCE_DATE_EPOCH} "${tintora_saved_epoch}")
endif()
if(tintora_date_origin)
  message(STATUS "Source date ${TINTORA_RELEASE_DATE} (${TINTORA_SOURCE_DATE_EPOCH}), from ${tintora_date_origin}")
endif()
