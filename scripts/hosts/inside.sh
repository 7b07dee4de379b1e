#!/usr/bin/env bash
# What runs inside one host of the matrix (scripts/test_hosts.sh copies the
# project to /root/tintora in the host's root and runs this there). Lines
# starting "inside:" are the host's summary. Every host writes the hashes of
# the fixed real-data calls to build/hosts/hashes.txt.
#
#   bash scripts/hosts/inside.sh HOST
set -euo pipefail
cd "$(dirname "$0")/../.."
host="$1"
source scripts/jobs.sh
mkdir -p build/hosts
hashes="$PWD/build/hosts/hashes.txt"
say() { echo "inside: $*"; }

octave_version=$(octave-cli --no-window-system --norc -q --eval 'printf("%s", version())' 2>/dev/null || echo none)
gcc_version=$(g++ -dumpfullversion 2>/dev/null || echo none)
say "Debian $(cat /etc/debian_version), $(dpkg --print-architecture), Octave $octave_version, GCC $gcc_version"

hash_build_files() {
  octave-cli --norc --no-history -q --eval \
    "addpath('tests/hosts'); addpath('octave'); real_data_hashes('build/octave', 'testdata', '$hashes');"
}

case "$host" in
  trixie-amd64)
    # The README's test command, whole.
    bash scripts/test.sh
    say "the test command passed"
    hash_build_files
    ;;
  testing-amd64)
    # The build's suites, the Octave flavour's tests and the Octave package
    # (installed, its help files' tests and the results tests run on it,
    # uninstalled), all in ctest; the Windows steps say why they are skipped
    # where Wine is missing.
    bash scripts/build.sh
    (cd build && ctest --output-on-failure -j "$TINTORA_JOBS" -LE large)
    say "the build's suites, the Octave flavour and the Octave package passed"
    bash scripts/windows.sh | sed 's/^/inside: /'
    say "not run here: the fuzz smoke and the release steps (the whole test command runs on Debian 12 and 13)"
    hash_build_files
    ;;
  bookworm-arm64)
    # The Octave package as a user installs it, from the tarball made on
    # the machine outside.
    tarball=$(ls build/package/tintora-*.tar.gz)
    names=$(paste -sd, build/tintora_modules.txt)
    cmake -DBUILD_DIR= -DTARBALL="$PWD/$tarball" -DWORK_DIR="$PWD/build/hosts/package" \
      -DOCTAVE_CLI="$(command -v octave-cli)" -DCHECK_SCRIPT="$PWD/tests/octave_package/package_steps.m" \
      -DFUNCTIONS="$names" -DRESULTS_DIR="$PWD/build/octave_results" \
      -DRESULTS_TEST="$PWD/tests/octave_results.m" -DHASHES="$hashes" \
      -P tests/octave_package/run_package_test.cmake
    say "the Octave package passed: installed, every help file's tests, the results tests, uninstalled"
    # The stand-in host's unit suites, built here (emulated: a few minutes).
    # The checks of the module files are left out: they judge the files
    # MATLAB users get, which are made for x86-64 alone.
    cmake --preset default -B build-arm64 -DTINTORA_BUILD_BENCH=OFF >/dev/null
    cmake --build build-arm64 -j "$TINTORA_JOBS" >/dev/null
    (cd build-arm64 && ctest --output-on-failure -j "$TINTORA_JOBS" -L unit -E '^module_files')
    say "the stand-in host's unit suites passed"
    ;;
  *)
    echo "inside: unknown host $host" >&2
    exit 2
    ;;
esac
[ -s "$hashes" ] || { echo "inside: no hashes written" >&2; exit 1; }
