#!/usr/bin/env bash
# Set-up, build, and every test (stand-in host, Octave, fuzz smoke).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
(cd build && ctest --output-on-failure -j "$(nproc)" -LE large)
# A few seconds of fuzzing per module under ASan/UBSan, in its own clang
# build (build-fuzz/); skipped with a message when clang/libFuzzer is absent.
bash scripts/fuzz.sh --smoke
