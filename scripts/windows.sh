#!/usr/bin/env bash
# Cross-builds for Windows with MinGW-w64 into build-windows/: the module
# files (build-windows/mex/<name>.mexw64), the stand-in host's libmx.dll and
# libmex.dll, and the tests, which then run under Wine (the checks of the
# module files' export and import tables run natively). Skipped with one
# message when MinGW-w64 or Wine is not installed; scripts/setup.sh installs
# them as root. Extra arguments go to ctest; run the Windows tests through
# this script (e.g. bash scripts/windows.sh -R ExtPalmapper) rather than by a
# bare ctest, which would start Wine's background processes inside a test.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build-windows

if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1 || ! command -v wine >/dev/null 2>&1 ||
   [ ! -f /usr/x86_64-w64-mingw32/include/zlib.h ] || [ ! -d /usr/src/googletest ]; then
  echo "windows: skipped, MinGW-w64 or Wine is not installed" \
       "(Debian: g++-mingw-w64-x86-64-posix wine wine64 libz-mingw-w64-dev googletest)"
  exit 0
fi

source scripts/jobs.sh
source scripts/wine_env.sh

cmake --preset windows >/dev/null
cmake --build --preset windows -j "$TINTORA_JOBS" >/dev/null

wine_start "$dir"
ctest --test-dir "$dir" -j "$TINTORA_JOBS" -LE large --output-on-failure "$@"
