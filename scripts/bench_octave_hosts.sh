#!/usr/bin/env bash
# The Octave benchmark on the installed package, under every Octave version
# the hosts matrix has, in one run on this machine, pinned to one core: this
# machine's Octave, and the Octave of each amd64 root of scripts/test_hosts.sh.
# In each, bench/octave_installed.sh installs the package (build/package/)
# with pkg, measures bench/octave_bench.m on it and the ratios of
# bench/octave_package_ratios.m (package / build, small call / empty MEX
# call, and package / an earlier package where TINTORA_BENCH_EARLIER_PACKAGE
# names that package's tarball). Writes this machine's table to
# OUT/octave.md, one table of the speed-up of each module over the expression
# a user would write, per Octave version, to OUT/octave_versions.md, and the
# ratios per version to OUT/octave_package.md, and with an earlier package
# each module call's time over that package's to OUT/octave_against_earlier.md (OUT default
# build/bench-results). Needs root (chroot) and roots made by
# scripts/test_hosts.sh; says which versions it skipped and why.
#
#   bash scripts/bench_octave_hosts.sh [OUT]
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build/bench-results}")
core=${TINTORA_BENCH_CORE:-$(( $(nproc) - 1 ))}
earlier=${TINTORA_BENCH_EARLIER_PACKAGE:-}
hosts=(trixie-amd64 testing-amd64)

fail() { echo "bench_octave_hosts: $*" >&2; exit 1; }
source scripts/hosts/roots.sh
trap unbind_all EXIT

tarball=$(ls build/package/tintora-*.tar.gz 2>/dev/null | head -1)
first_module=$(head -n 1 build/tintora_modules.txt 2>/dev/null || true)
[ -n "$tarball" ] && [ -n "$first_module" ] && [ -f "build/octave/$first_module.mex" ] ||
  fail "build/ has no Octave module files or package (run scripts/build.sh with Octave's development files)"
[ -z "$earlier" ] || [ -f "$earlier" ] || fail "no earlier package at $earlier"
mkdir -p "$out"
scratch=$(mktemp -d)
tables=()
earlier_tables=()
: >"$out/octave_package.md"

# The ratios of one Octave version, under a heading of their own.
add_ratios() {  # version file
  { echo "### Octave $1"; echo; cat "$2"; echo; } >>"$out/octave_package.md"
}

version=$(octave-cli --norc -q --eval 'printf("%s", version())')
echo "bench_octave_hosts: Octave $version (this machine), core $core"
TINTORA_BENCH_CORE=$core bash bench/octave_installed.sh "$tarball" build/octave "$scratch/here" $earlier
tables+=("$version=$scratch/here.md")
add_ratios "$version" "$scratch/here-ratios.md"
[ -z "$earlier" ] || earlier_tables+=("$version=$scratch/here.md:$scratch/here-earlier.md")

for h in "${hosts[@]}"; do
  root="$cache/$h/root"
  if [ ! -f "$root/root/tintora/build/octave/$first_module.mex" ]; then
    echo "bench_octave_hosts: $h skipped: no root with built module files (run scripts/test_hosts.sh first)"
    continue
  fi
  # Today's benchmark files and packages, beside the project copy the root holds.
  rm -rf "$root/root/tintora-bench"
  mkdir -p "$root/root/tintora-bench"
  cp -r bench "$root/root/tintora-bench/"
  # The modules' cases, beside bench/ as octave_bench.m looks for them.
  cp --parents modules/list.cmake modules/*/bench_*.m "$root/root/tintora-bench/"
  cp "$tarball" "$root/root/tintora-bench/package.tar.gz"
  inside_earlier=""
  if [ -n "$earlier" ]; then
    cp "$earlier" "$root/root/tintora-bench/earlier.tar.gz"
    inside_earlier=/root/tintora-bench/earlier.tar.gz
  fi
  bind_root "$root"
  version=$(in_root "$root" octave-cli --norc -q --eval 'printf("%s", version())')
  echo "bench_octave_hosts: Octave $version ($h), core $core"
  in_root "$root" env TINTORA_BENCH_CORE="$core" bash /root/tintora-bench/bench/octave_installed.sh \
    /root/tintora-bench/package.tar.gz /root/tintora/build/octave /root/tintora-bench/result $inside_earlier
  unbind_all
  cp "$root/root/tintora-bench/result.md" "$scratch/$h.md"
  tables+=("$version=$scratch/$h.md")
  if [ -n "$earlier" ]; then
    cp "$root/root/tintora-bench/result-earlier.md" "$scratch/$h-earlier.md"
    earlier_tables+=("$version=$scratch/$h.md:$scratch/$h-earlier.md")
  fi
  add_ratios "$version" "$root/root/tintora-bench/result-ratios.md"
  rm -rf "$root/root/tintora-bench"
done

cp "$scratch/here.md" "$out/octave.md"
python3 bench/octave_versions.py "${tables[@]}" >"$out/octave_versions.md"
if [ ${#earlier_tables[@]} -gt 0 ]; then
  python3 bench/octave_against_earlier.py "${earlier_tables[@]}" >"$out/octave_against_earlier.md"
fi
rm -rf "$scratch"
echo "bench_octave_hosts: wrote $out/octave.md, $out/octave_versions.md and $out/octave_package.md"
