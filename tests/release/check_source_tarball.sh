#!/usr/bin/env bash
# Unpacks the release's source tarball where no .git is near, checks it holds
# exactly the last commit's files plus its date file, and builds it and runs
# its unit suites in a build folder of its own. The build carries the date of
# the release it came from (Contents.m's version line).
#
#   check_source_tarball.sh SOURCE BUILD
set -euo pipefail
source_dir=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
source "$source_dir/scripts/jobs.sh"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
tarball="$build/release/tintora-$version-src.tar.gz"
# Outside any clone, so nothing can fall back to git.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tintora-src-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

fail() { echo "check_source_tarball: $*" >&2; exit 1; }

tar -xzf "$tarball" -C "$scratch"
top="$scratch/tintora-$version"
[ -d "$top" ] || fail "$tarball has no folder tintora-$version/"
[ ! -e "$top/.git" ] || fail "$tarball holds .git"
listed=$( (cd "$top" && find . -type f | sed 's|^\./||' | sort) )
expected=$( (git -C "$source_dir" ls-tree -r --name-only HEAD; echo SOURCE_DATE_EPOCH) | sort)
[ "$listed" = "$expected" ] || fail "files differ from the last commit's:
$(diff <(echo "$expected") <(echo "$listed") | grep '^[<>]' | head -20)"

# Octave, MATLAB flavour and benchmarks are built too: whatever the tarball
# holds must build without .git.
echo "check_source_tarball: building $(basename "$tarball") in $scratch/build"
(cd "$scratch" && env -u SOURCE_DATE_EPOCH cmake -S "$top" -B build -DCMAKE_BUILD_TYPE=Release >/dev/null)
cmake --build "$scratch/build" -j "$TINTORA_JOBS" >/dev/null
(cd "$scratch/build" && ctest -j "$TINTORA_JOBS" -L unit -LE large --output-on-failure) | tail -3

wanted=$(sed -n 2p "$build/generated/Contents.m")
got=$(sed -n 2p "$scratch/build/generated/Contents.m")
[ "$wanted" = "$got" ] || fail "built from the tarball, Contents.m says '$got', not '$wanted'"
echo "check_source_tarball: $(basename "$tarball") builds without .git and passes its unit suites"
