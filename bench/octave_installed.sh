#!/usr/bin/env bash
# The Octave benchmark on what users install, in the Octave on the PATH: the
# package tarball installed with pkg into a scratch prefix, its table
# (bench/octave_bench.m) measured on the installed module files, then the
# ratios of bench/octave_package_ratios.m: the package against the build's
# module files, a small call against an empty MEX file, and, given an earlier
# package's tarball, the package against that one installed beside it.
# Runs pinned to one core; nothing outside a scratch folder is written.
#
#   bash bench/octave_installed.sh TARBALL BUILD_OCTAVE_DIR OUT_PREFIX [EARLIER_TARBALL]
#
# Writes OUT_PREFIX.md (the table) and OUT_PREFIX-ratios.md, and with an
# earlier package OUT_PREFIX-earlier.md (its table, measured right after).
#   TINTORA_BENCH_CORE  core to pin to (default the last)
set -euo pipefail
cd "$(dirname "$0")/.."
tarball=$(realpath "$1")
build_dir=$(realpath "$2")
out=$3
earlier=${4:+$(realpath "$4")}
core=${TINTORA_BENCH_CORE:-$(($(nproc) - 1))}
bench_dir=$(pwd)/bench

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home"

# pkg install into scratch/<name>; prints the package's folder.
install_package() {  # tarball name
  mkdir -p "$scratch/$2/prefix"
  HOME="$scratch/home" octave-cli --norc --no-history -q --eval "
    pkg ('prefix', '$scratch/$2/prefix', '$scratch/$2/prefix');
    pkg ('local_list', '$scratch/$2/local'); pkg ('global_list', '$scratch/$2/global');
    pkg ('install', '-local', '$1'); printf ('%s\n', pkg ('list'){1}.dir);" | tail -1
}

package_dir=$(install_package "$tarball" package)
earlier_dir=""
[ -z "$earlier" ] || earlier_dir=$(install_package "$earlier" earlier)
(cd "$scratch" && mkoctfile --mex "$bench_dir/empty_call.c" -o empty_call.mex >/dev/null)

pinned=(taskset -c "$core" octave-cli --norc --no-history -q)
(cd "$scratch" && HOME="$scratch/home" "${pinned[@]}" --eval \
  "addpath('$package_dir'); addpath('$bench_dir'); octave_bench") >"$out.md"
(cd "$scratch" && HOME="$scratch/home" "${pinned[@]}" --eval \
  "addpath('$bench_dir'); octave_package_ratios('$package_dir', '$build_dir', '$scratch/empty_call.mex', '$earlier_dir')") \
  >"$out-ratios.md"
if [ -n "$earlier_dir" ]; then
  (cd "$scratch" && HOME="$scratch/home" "${pinned[@]}" --eval \
    "addpath('$earlier_dir'); addpath('$bench_dir'); octave_bench") >"$out-earlier.md"
fi
