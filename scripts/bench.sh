#!/usr/bin/env bash
# Builds and runs every benchmark (a few minutes), pinned to one core, prints
# the comparison of the kernels with those of an earlier commit and writes
# the table of ratios to bench/RESULTS.md. Not part of the tests.
#   TINTORA_BENCH_BUILD    build folder (default build)
#   TINTORA_BENCH_CORE     core to pin to (default the least busy one)
#   TINTORA_BENCH_REPS     repetitions per benchmark (default 5; medians are kept)
#   TINTORA_BENCH_EARLIER  tag or commit whose kernels ours are compared with
#                          (default 0.1.0; empty: no comparison)
#   TINTORA_BENCH_EARLIER_REPS  repetitions of that comparison (default 21)
#   TINTORA_BENCH_EARLIER_PACKAGE  an earlier Octave package's tarball, installed
#                          beside this one and compared with it (optional)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --bench
build=${TINTORA_BENCH_BUILD:-build}
reps=${TINTORA_BENCH_REPS:-5}
earlier_reps=${TINTORA_BENCH_EARLIER_REPS:-21}

cmake --preset default -B "$build" -DTINTORA_BUILD_BENCH=ON -DTINTORA_BENCH_EARLIER="${TINTORA_BENCH_EARLIER-0.1.0}" \
  >/dev/null
source scripts/jobs.sh
cmake --build "$build" -j "$TINTORA_JOBS" >/dev/null

# Busy share of every core over two seconds, "core percent" per line, from
# /proc/stat (idle and iowait are the idle time).
core_load() {
  local before after
  before=$(grep -E '^cpu[0-9]+ ' /proc/stat)
  sleep 2
  after=$(grep -E '^cpu[0-9]+ ' /proc/stat)
  paste -d' ' <(echo "$before") <(echo "$after") | awk '{
    n = NF / 2; total = 0
    for (i = 2; i <= n; i++) total += $(i + n) - $i
    idle = $(5 + n) + $(6 + n) - $5 - $6
    busy = 0
    if (total > 0) busy = 100 * (1 - idle / total)
    printf "%s %.0f\n", substr($1, 4), busy }'
}
load=$(core_load)
least_busy=$(echo "$load" | sort -k2,2n -k1,1nr | head -1 | cut -d' ' -f1)
core=${TINTORA_BENCH_CORE:-$least_busy}

out="$build/bench-results"
rm -rf "$out"
mkdir -p "$out"
{
  lscpu | sed -n 's/^Model name: *//p'
  l3=$(lscpu | sed -n 's/^L3 cache: *//p')
  [ -n "$l3" ] || l3="$(($(getconf LEVEL3_CACHE_SIZE 2>/dev/null || echo 0) >> 20)) MiB (as the C library reports it)"
  echo "$(nproc) cores, $l3 L3, $(free -g | awk '/^Mem:/ {print $2}') GiB memory"
  echo "measured $(date -u +%Y-%m-%d) on core $core (the least busy: $least_busy); load average before the run: $(cut -d' ' -f1-3 /proc/loadavg)"
  echo "busy share of each core over two seconds before the run: $(echo "$load" | awk '{printf "%s%s %s%%", NR == 1 ? "" : ", ", $1, $2}')"
} >"$out/machine.txt"

pinned=(taskset -c "$core")
common=(--benchmark_repetitions="$reps" --benchmark_min_time=0.2 --benchmark_report_aggregates_only=true
        --benchmark_format=json)
echo "bench: kernels"
# Repetitions interleaved at random, so a burst of other work on the machine
# spreads over every contender instead of hitting one.
"${pinned[@]}" "$build/bench/bench_kernels" "${common[@]}" --benchmark_enable_random_interleaving=true \
  --benchmark_filter='-/earlier$' >"$out/kernels.json"
# Ours against the earlier commit's kernels alone, with more and shorter
# repetitions: the minimum needs many to settle.
echo "bench: kernels against an earlier commit's"
mkdir -p "$out/earlier"
"${pinned[@]}" "$build/bench/bench_kernels" --benchmark_filter='/(tintora|earlier)$' \
  --benchmark_repetitions="$earlier_reps" --benchmark_min_time=0.05 --benchmark_report_aggregates_only=true \
  --benchmark_enable_random_interleaving=true --benchmark_format=json >"$out/earlier/kernels.json"
python3 bench/ratios.py --earlier "$out"
# One process per module keeps only that module's arrays in memory.
for family in $(cat "$build/tintora_modules.txt") memory; do
  echo "bench: $family"
  "${pinned[@]}" "$build/bench/bench_modules" "${common[@]}" --benchmark_filter="^$family/" >"$out/$family.json"
done
if ls "$build"/octave/*.mex >/dev/null 2>&1 && command -v octave >/dev/null; then
  if [ "$build" = build ] && [ "$(id -u)" -eq 0 ] && [ -d "${TINTORA_HOSTS_CACHE:-/var/cache/tintora-hosts}" ]; then
    # Every Octave version of the hosts matrix's roots, in this one run.
    echo "bench: Octave, this machine's and the hosts matrix's versions"
    TINTORA_BENCH_CORE="$core" bash scripts/bench_octave_hosts.sh "$out"
  else
    echo "bench: Octave (the installed package)"
    TINTORA_BENCH_CORE="$core" bash bench/octave_installed.sh "$(ls "$build"/package/tintora-*.tar.gz)" \
      "$build/octave" "$out/octave" ${TINTORA_BENCH_EARLIER_PACKAGE:-}
    { echo "### Octave $(octave-cli --norc -q --eval 'printf("%s", version())')"; echo
      cat "$out/octave-ratios.md"; } >"$out/octave_package.md"
  fi
  echo "bench: drawing docs/octave_speedups.png"
  octave-cli --norc --quiet --no-history \
    --eval "addpath('bench'); octave_speedups('$out/octave.md', 'docs/octave_speedups.png')"
fi
python3 bench/ratios.py "$out" >bench/RESULTS.md
echo "bench: wrote bench/RESULTS.md (raw medians in $out)"
