#!/usr/bin/env bash
# Fuzzes the modules inside Octave, the real host: random calls of every
# module of the module list in one Octave session each
# (fuzz/octave/tintora_fuzz.m, with each module's part
# modules/<name>/fuzz_<name>.m), every outcome judged against Octave's own
# expressions or the documented errors.
#
#   bash scripts/fuzz_octave.sh --calls 1000000 --seed 7 --jobs 3
#                                    a long run over three sessions at once
#   bash scripts/fuzz_octave.sh --seed 7 --replay 4711
#                                    one call again, arguments and outcome shown
#
# Options: --calls N (default 20000), --seed S (default 1), --jobs J
# sessions side by side (default 1; call i is the same call whichever
# session makes it), --octave-dir D (default build/octave, the module files),
# --module-list FILE (default tintora_modules.txt beside D, one name a line,
# as CMake writes it), --octave PROGRAM (default octave-cli).
#
# Prints calls per second and a summary: calls per module, returns and
# errors by identifier or message, and the findings, each with its seed,
# call number, arguments and a replay command. A session that dies (a crash
# in a module) is a finding too: its trace names the call it died in. Exits
# 1 when there is any finding.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

calls=20000
seed=1
jobs=1
replay=""
octave_dir="$root/build/octave"
module_list=""
octave="${OCTAVE_CLI:-octave-cli}"
while [ $# -gt 0 ]; do
  case "$1" in
    --calls) calls="$2"; shift 2 ;;
    --seed) seed="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    --replay) replay="$2"; shift 2 ;;
    --octave-dir) octave_dir="$2"; shift 2 ;;
    --module-list) module_list="$2"; shift 2 ;;
    --octave) octave="$2"; shift 2 ;;
    -h|--help) sed -n '2,23p' "$0"; exit 0 ;;
    *) echo "fuzz_octave.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
module_list="${module_list:-$octave_dir/../tintora_modules.txt}"
if [ ! -s "$module_list" ]; then
  echo "fuzz_octave.sh: module list $module_list not found; configure first (cmake --preset default)" >&2
  exit 2
fi
mapfile -t modules < <(grep -v '^[[:space:]]*$' "$module_list")
for name in "${modules[@]}"; do
  if [ ! -e "$octave_dir/$name.mex" ]; then
    echo "fuzz_octave.sh: $octave_dir/$name.mex not found; build first (cmake --build build)" >&2
    exit 2
  fi
  if [ ! -e "$root/modules/$name/fuzz_$name.m" ]; then
    echo "fuzz_octave.sh: modules/$name/fuzz_$name.m, the module's part of the fuzzer, not found" >&2
    exit 2
  fi
done

# The modules' parts go into a folder of their own on Octave's path: a
# module folder also holds the module's help file, which must never stand
# in for the module file.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/parts"
module_cell=""
for name in "${modules[@]}"; do
  cp "$root/modules/$name/fuzz_$name.m" "$work/parts/"
  module_cell+="${module_cell:+, }'$name'"
done

# A call that asks for more memory than the machine has must fail inside
# Octave as an allocation error, never end in the kernel's out-of-memory kill.
memory_limit_kib=$((8 * 1024 * 1024))

session() {  # first count trace tally [extra options]
  local first="$1" count="$2" trace="$3" tally="$4"
  shift 4
  (
    ulimit -v "$memory_limit_kib"
    "$octave" --norc --no-history -q --eval "
      addpath('$work/parts'); addpath('$root/fuzz/octave'); addpath('$octave_dir');
      tintora_fuzz($count, $seed, 'modules', {$module_cell}, 'first', $first, 'trace', '$trace', 'tally', '$tally' $*);"
  )
}

if [ -n "$replay" ]; then
  session "$replay" 1 "$work/trace" "$work/tally" ", 'replay', true, 'quiet', true"
  exit $?
fi

start_ms=$(date +%s%3N)
per_job=$(( (calls + jobs - 1) / jobs ))
pids=()
for ((j = 0; j < jobs; j++)); do
  first=$(( 1 + j * per_job ))
  count=$(( calls - j * per_job < per_job ? calls - j * per_job : per_job ))
  [ "$count" -gt 0 ] || break
  session "$first" "$count" "$work/trace.$j" "$work/tally.$j" ", 'quiet', true" \
    > "$work/log.$j" 2>&1 &
  pids+=($!)
done

crashes=0
for j in "${!pids[@]}"; do
  status=0
  wait "${pids[$j]}" || status=$?
  cat "$work/log.$j"
  if [ "$status" -ne 0 ] || [ ! -s "$work/tally.$j" ]; then
    crashes=$((crashes + 1))
    last="$(tail -n 1 "$work/trace.$j" 2>/dev/null || echo '?')"
    if [ "$status" -ge 128 ]; then
      echo "FINDING seed $seed call $last: the Octave session died (signal $((status - 128))) in this call"
    else
      echo "FINDING seed $seed call $last: the session stopped with status $status in this call (see above)"
    fi
    echo "  replay: bash scripts/fuzz_octave.sh --seed $seed --replay $last"
  fi
done
elapsed_ms=$(( $(date +%s%3N) - start_ms ))

# The sessions' counts, merged: "module<TAB>outcome<TAB>count" lines, then
# "#calls", "#seconds" and "#findings".
cat "$work"/tally.* > "$work/all" 2>/dev/null || true
total_calls=$(awk -F '\t' '$1 == "#calls" { s += $2 } END { print s + 0 }' "$work/all")
findings=$(awk -F '\t' '$1 == "#findings" { s += $2 } END { print s + 0 }' "$work/all")
findings=$((findings + crashes))
awk -v calls="$total_calls" -v ms="$elapsed_ms" 'BEGIN {
  s = ms / 1000; printf "%d calls in %.1f s: %.0f calls/s\n", calls, s, (s > 0 ? calls / s : 0) }'
{ grep -v '^#' "$work/all" || true; } | awk -F '\t' '{ n[$1 "\t" $2] += $3; m[$1] += $3 }
  END {
    for (k in m) printf "%s\t%012d\t%s: %d calls\n", k, 999999999999, k, m[k]
    for (k in n) { split(k, p, "\t"); printf "%s\t%012d\t  %9d  %s\n", p[1], n[k], n[k], p[2] }
  }' | sort -t "$(printf '\t')" -k1,1 -k2,2r | cut -f3-
echo "findings: $findings"
[ "$findings" -eq 0 ]
