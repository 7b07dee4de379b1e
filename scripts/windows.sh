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

cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)" >/dev/null

# The prefix the toolchain file names for the tests, made once (about 10 s
# the first time). One wine server, and Wine's own background processes,
# serve every test: started here, not by the first test, they hold none of
# ctest's output pipes open (which would stall that test), and each test
# program starts in a fraction of a second.
export WINEPREFIX="$PWD/$dir/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
wine wineboot --init >/dev/null 2>&1
ctest --test-dir "$dir" -j "$(nproc)" -LE large --output-on-failure "$@"
