#!/usr/bin/env bash
# Builds and runs every benchmark (a few minutes), pinned to one core, and
# writes the table of ratios to bench/RESULTS.md. Not part of the tests.
#   TINTORA_BENCH_BUILD  build folder (default build)
#   TINTORA_BENCH_CORE   core to pin to (default the last one)
#   TINTORA_BENCH_REPS   repetitions per benchmark (default 5; medians are kept)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --bench
build=${TINTORA_BENCH_BUILD:-build}
core=${TINTORA_BENCH_CORE:-$(($(nproc) - 1))}
reps=${TINTORA_BENCH_REPS:-5}
cmake --preset default -B "$build" -DTINTORA_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null

out="$build/bench-results"
rm -rf "$out"
mkdir -p "$out"
{
  lscpu | sed -n 's/^Model name: *//p'
  echo "$(nproc) cores, $(lscpu | sed -n 's/^L3 cache: *//p') L3, $(free -g | awk '/^Mem:/ {print $2}') GiB memory"
  echo "measured $(date -u +%Y-%m-%d) on core $core; load average before the run: $(cut -d' ' -f1-3 /proc/loadavg)"
} >"$out/machine.txt"

pinned=(taskset -c "$core")
common=(--benchmark_repetitions="$reps" --benchmark_min_time=0.2 --benchmark_report_aggregates_only=true
        --benchmark_format=json)
echo "bench: kernels"
# Repetitions interleaved at random, so a burst of other work on the machine
# spreads over every contender instead of hitting one.
"${pinned[@]}" "$build/bench/bench_kernels" "${common[@]}" --benchmark_enable_random_interleaving=true \
  >"$out/kernels.json"
# One process per module keeps only that module's arrays in memory.
for family in halfstored_product constrained_product rowcol_rescale ext_palmapper unitarrays memory; do
  echo "bench: $family"
  "${pinned[@]}" "$build/bench/bench_modules" "${common[@]}" --benchmark_filter="^$family/" >"$out/$family.json"
done
if ls "$build"/octave/*.mex >/dev/null 2>&1 && command -v octave >/dev/null; then
  echo "bench: Octave"
  "${pinned[@]}" octave --no-gui --quiet --norc --no-history \
    --eval "addpath('$build/octave'); addpath('bench'); octave_bench" >"$out/octave.md"
fi
python3 bench/ratios.py "$out" >bench/RESULTS.md
echo "bench: wrote bench/RESULTS.md (raw medians in $out)"
