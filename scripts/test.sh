#!/usr/bin/env bash
# Set-up, build, and every test (stand-in host, Octave, fuzz smoke,
# ThreadSanitizer, Windows, release). TINTORA_JOBS (default nproc) sets the
# jobs of every step.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/jobs.sh
bash scripts/setup.sh
bash scripts/build.sh
(cd build && ctest --output-on-failure -j "$TINTORA_JOBS" -LE large)
# A few seconds of fuzzing per module under ASan/UBSan, in its own clang
# build (build-fuzz/); skipped with a message when clang/libFuzzer is absent.
bash scripts/fuzz.sh --smoke
# The concurrent-call test and the module files it loads under
# ThreadSanitizer, in build-tsan/, with a racy control that must be caught;
# skipped with a message when the compiler cannot build with it.
bash scripts/tsan.sh
# The Windows module files, cross-built with MinGW-w64 into build-windows/,
# their export and import tables checked and the test suites run under Wine;
# skipped with a message when MinGW-w64 or Wine is absent.
bash scripts/windows.sh
# The release (build/release): the MATLAB bundle's contents checked and the
# module suites run on its files, natively and under Wine; the source
# tarball built and tested without .git; two builds compared byte for byte.
bash tests/release/run.sh
