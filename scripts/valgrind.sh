#!/usr/bin/env bash
# Runs every unit-test executable (tests/test_*) of a build folder under
# valgrind's memcheck, all at once: an invalid read or write, a use of
# uninitialised memory or a leak (definite, indirect or possible) fails it.
#
#   bash scripts/valgrind.sh              build/ (built first by scripts/build.sh)
#   bash scripts/valgrind.sh build-dbg    another, unsanitized, build folder
#
# Logs go to <build>/valgrind/. Sanitized builds are refused: AddressSanitizer
# and valgrind cannot watch the same process.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/jobs.sh
dir="${1:-build}"

if ! command -v valgrind >/dev/null 2>&1; then
  echo "valgrind: not installed (Debian: valgrind)" >&2
  exit 1
fi
if [ "$dir" = build ]; then
  bash scripts/build.sh
else
  cmake --build "$dir" -j "$TINTORA_JOBS"
fi
if grep -Eq '^TINTORA_(SANITIZE|FUZZ):BOOL=ON' "$dir/CMakeCache.txt"; then
  echo "valgrind: $dir is a sanitized build; use an unsanitized one" >&2
  exit 1
fi

# Valgrind does long double arithmetic in double precision, so tests whose
# oracle needs the 80-bit format fail under it for numeric reasons alone;
# they are left out here (they run in every other test command).
long_double_oracles='ConstrainedProduct.MatchesDenseOracle'

logs="$dir/valgrind"
rm -rf "$logs"
mkdir -p "$logs"
names=()
pids=()
for exe in "$dir"/tests/test_*; do
  [ -x "$exe" ] || continue
  name="$(basename "$exe")"
  valgrind --tool=memcheck --error-exitcode=99 --leak-check=full \
    --show-leak-kinds=definite,indirect,possible --errors-for-leak-kinds=definite,indirect,possible \
    --log-file="$logs/$name.memcheck" "$exe" --gtest_brief=1 \
    --gtest_filter="-$long_double_oracles" >"$logs/$name.out" 2>&1 &
  names+=("$name")
  pids+=($!)
done

failed=0
for i in "${!names[@]}"; do
  name="${names[$i]}"
  status=0
  wait "${pids[$i]}" || status=$?
  summary="$(grep -o 'ERROR SUMMARY: [0-9]* errors' "$logs/$name.memcheck" | tail -1)"
  if [ "$status" -eq 0 ]; then
    echo "$name: clean ($summary)"
  elif [ "$status" -eq 99 ]; then
    failed=1
    echo "$name: MEMCHECK ERRORS ($summary), see $logs/$name.memcheck"
  else
    failed=1
    echo "$name: tests failed under valgrind (exit $status), see $logs/$name.out"
  fi
done
exit "$failed"
