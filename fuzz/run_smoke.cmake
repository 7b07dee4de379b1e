# One bounded fuzz run: cmake -DTARGET=... -DWORK_DIR=... -DSECONDS=...
# -DINPUT_DIRS="a;b" -P run_smoke.cmake. Replays every input of the existing
# INPUT_DIRS, then fuzzes for SECONDS; new inputs go to WORK_DIR (emptied
# first, so every smoke starts from the committed inputs alone).
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/new" "${WORK_DIR}/artifacts")
set(dirs "${WORK_DIR}/new")
foreach(dir IN LISTS INPUT_DIRS)
  if(IS_DIRECTORY "${dir}")
    list(APPEND dirs "${dir}")
  endif()
endforeach()
execute_process(
  COMMAND "${TARGET}" -max_total_time=${SECONDS} -max_len=4096 -timeout=20 -rss_limit_mb=3072
          -print_final_stats=1 "-artifact_prefix=${WORK_DIR}/artifacts/" ${dirs}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "fuzz smoke failed (${result}); reproducer in ${WORK_DIR}/artifacts/")
endif()
