#!/usr/bin/env bash
# Builds the release of the current commit twice, from two clones in
# different folders, one after the other, with different umask and time
# zone, and checks that the two SHA256SUMS agree and that no module file
# names its clone's folder. Each build is a fresh configure and
# `cmake --build build --target release` (Windows cross-build included).
#
#   bash scripts/check_reproducible.sh [COMMIT]    (default HEAD)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/jobs.sh
commit=$(git rev-parse "${1:-HEAD}")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tintora-reproducible-XXXXXX")
# Kept for a look when anything fails.
keep=1
trap '[ "$keep" = 1 ] || rm -rf "$scratch"' EXIT
unset SOURCE_DATE_EPOCH

build_release() {  # folder umask TZ
  local dir="$1"
  (
    umask "$2"
    export TZ="$3"
    git clone --quiet --no-checkout . "$dir"
    git -C "$dir" checkout --quiet --detach "$commit"
    cd "$dir"
    cmake --preset default >/dev/null
    cmake --build build --target release -j "$TINTORA_JOBS" >"$scratch/$(basename "$dir").log" 2>&1 ||
      { echo "check_reproducible: the release build in $dir failed (log: $scratch/$(basename "$dir").log)" >&2; exit 1; }
  )
  # Compiled-in folder names would differ between the clones.
  if grep -rl --binary-files=binary -F "$dir" "$dir/build/release-work/stage/tintora"; then
    echo "check_reproducible: the module files above name the folder $dir" >&2
    exit 1
  fi
}

start=$(date +%s)
build_release "$scratch/first" 022 UTC
build_release "$scratch/second-clone/in/a/longer/path" 002 Pacific/Auckland
seconds=$(( $(date +%s) - start ))

first="$scratch/first/build/release/SHA256SUMS"
second="$scratch/second-clone/in/a/longer/path/build/release/SHA256SUMS"
if ! cmp -s "$first" "$second"; then
  echo "check_reproducible: the two builds of $commit differ (kept in $scratch):" >&2
  diff "$first" "$second" >&2 || true
  exit 1
fi
keep=0
echo "check_reproducible: two builds of ${commit:0:12} from two folders agree byte for byte (${seconds} s):"
cat "$first"
