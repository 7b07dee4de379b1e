#!/usr/bin/env bash
# The concurrent-call test under ThreadSanitizer: the test, the stand-in
# host and the module files it loads, built into build-tsan/ (preset tsan),
# and the racy control, which passes only when ThreadSanitizer reports its
# race. Without a compiler that builds with ThreadSanitizer the script says
# so and exits 0.
#
#   bash scripts/tsan.sh          (scripts/test.sh runs it)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/jobs.sh

# The compiler CMake will take, asked to build and run a program under
# ThreadSanitizer.
cxx="${CXX:-c++}"
probe_dir="$(mktemp -d)"
trap 'rm -rf "$probe_dir"' EXIT
echo 'int main() { return 0; }' >"$probe_dir/probe.cpp"
if ! "$cxx" -fsanitize=thread "$probe_dir/probe.cpp" -o "$probe_dir/probe" >/dev/null 2>&1; then
  echo "tsan: skipped, $cxx cannot build with ThreadSanitizer (Debian: libtsan2, or clang with libclang-rt-dev)"
  exit 0
fi
# ThreadSanitizer's runtime expects the address layout it knows; kernels
# that randomise more address bits than it allows for make it stop at
# start. Without randomisation (setarch -R) it runs there too.
run=()
if ! "$probe_dir/probe" >/dev/null 2>&1; then
  if setarch "$(uname -m)" -R "$probe_dir/probe" >/dev/null 2>&1; then
    run=(setarch "$(uname -m)" -R)
  else
    echo "tsan: skipped, programs built with ThreadSanitizer do not start on this machine"
    exit 0
  fi
fi

cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$TINTORA_JOBS" >/dev/null
"${run[@]}" ctest --preset tsan -j "$TINTORA_JOBS"
