#!/usr/bin/env bash
# The release's tests, after scripts/windows.sh (whose Windows build and
# Wine prefix they use): build/release written, the MATLAB bundle checked
# and the module suites run on its files (stand-in MATLAB root and Wine),
# the source tarball built and unit-tested without .git, and two more
# builds of the release from two clones compared byte for byte (about a
# minute and a half with 4 jobs). Skipped with one message where MinGW-w64
# or Wine is missing, as scripts/windows.sh is.
set -euo pipefail
cd "$(dirname "$0")/../.."

if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1 || ! command -v wine >/dev/null 2>&1 ||
   [ ! -d build-windows/bin ]; then
  echo "release: skipped, MinGW-w64 or Wine is not installed (or scripts/windows.sh has not run)"
  exit 0
fi

if [ "$(git rev-parse --show-toplevel 2>/dev/null)" != "$(pwd -P)" ]; then
  echo "release: skipped, not a git clone (a release is made from one)"
  exit 0
fi

source scripts/jobs.sh
source scripts/wine_env.sh

cmake --build build --target release -j "$TINTORA_JOBS" | tail -5

# One wine server for every Windows suite, in scripts/windows.sh's prefix.
wine_start build-windows
python3 tests/release/check_bundle.py . build build-windows
bash tests/release/check_source_tarball.sh . build
bash scripts/check_reproducible.sh
