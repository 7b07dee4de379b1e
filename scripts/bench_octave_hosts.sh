#!/usr/bin/env bash
# The Octave benchmark (bench/octave_bench.m) under every Octave version the
# hosts matrix has, in one run on this machine, pinned to one core: this
# machine's Octave on build/octave/, and the Octave of each amd64 root of
# scripts/test_hosts.sh on the module files that run built there. Writes this
# machine's table to OUT/octave.md and one table of the speed-up of each
# module over the expression a user would write, per Octave version, to
# OUT/octave_versions.md (OUT default build/bench-results). Needs root
# (chroot) and roots made by scripts/test_hosts.sh; says which versions it
# skipped and why.
#
#   bash scripts/bench_octave_hosts.sh [OUT]
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/bench-results}
core=${TINTORA_BENCH_CORE:-$(( $(nproc) - 1 ))}
hosts=(trixie-amd64 testing-amd64)

fail() { echo "bench_octave_hosts: $*" >&2; exit 1; }
source scripts/hosts/roots.sh
trap unbind_all EXIT

[ -f build/octave/halfstored_product.mex ] || fail "build/octave/ has no module files (run scripts/build.sh)"
mkdir -p "$out"
scratch=$(mktemp -d)
bench="addpath('build/octave'); addpath('bench'); octave_bench"
tables=()

version=$(octave-cli --norc -q --eval 'printf("%s", version())')
echo "bench_octave_hosts: Octave $version (this machine), core $core"
taskset -c "$core" octave-cli --norc -q --no-history --eval "$bench" >"$scratch/here.md"
tables+=("$version=$scratch/here.md")

for h in "${hosts[@]}"; do
  root="$cache/$h/root"
  if [ ! -f "$root/root/tintora/build/octave/halfstored_product.mex" ]; then
    echo "bench_octave_hosts: $h skipped: no root with built module files (run scripts/test_hosts.sh first)"
    continue
  fi
  bind_root "$root"
  version=$(in_root "$root" octave-cli --norc -q --eval 'printf("%s", version())')
  echo "bench_octave_hosts: Octave $version ($h), core $core"
  in_root "$root" bash -c "cd /root/tintora && taskset -c $core octave-cli --norc -q --no-history --eval \"$bench\"" \
    >"$scratch/$h.md"
  unbind_all
  tables+=("$version=$scratch/$h.md")
done

cp "$scratch/here.md" "$out/octave.md"
python3 bench/octave_versions.py "${tables[@]}" >"$out/octave_versions.md"
rm -rf "$scratch"
echo "bench_octave_hosts: wrote $out/octave.md and $out/octave_versions.md"
