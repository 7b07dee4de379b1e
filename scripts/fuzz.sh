#!/usr/bin/env bash
# Fuzzes the modules with libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer: clang builds the fuzz targets, the stand-in host
# and the modules into build-fuzz/ (-DTINTORA_FUZZ=ON).
#
#   bash scripts/fuzz.sh                     every target for 60 s, all at once
#   bash scripts/fuzz.sh -t 600 NAME         one target (a module of the list) for ten minutes
#   bash scripts/fuzz.sh --smoke             the short CTest smoke (scripts/test.sh runs it)
#   bash scripts/fuzz.sh --merge             fold what earlier runs found into modules/<name>/fuzz_corpus/
#                                            (only inputs reaching new code: the seeds stay few)
#
# Each target starts from modules/<name>/fuzz_corpus/, which holds the seeds
# and, named regression-<what it found>, the input of every finding; inputs
# that reach new code collect in build-fuzz/fuzz/found/<name>/ and a failing
# input is written to build-fuzz/fuzz/crashes/. Without clang or libFuzzer
# the script says so and exits 0.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/jobs.sh

seconds="${TINTORA_FUZZ_SECONDS:-60}"
mode=run
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    -t) seconds="$2"; shift 2 ;;
    --smoke) mode=smoke; shift ;;
    --merge) mode=merge; shift ;;
    -h|--help) sed -n '2,16p' "$0"; exit 0 ;;
    *) targets+=("$1"); shift ;;
  esac
done

cxx=""
for candidate in clang++ clang++-14; do
  if command -v "$candidate" >/dev/null 2>&1; then cxx="$candidate"; break; fi
done
probe_dir="$(mktemp -d)"
trap 'rm -rf "$probe_dir"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' \
  >"$probe_dir/probe.cpp"
if [ -z "$cxx" ] || ! "$cxx" -fsanitize=fuzzer,address,undefined "$probe_dir/probe.cpp" \
    -o "$probe_dir/probe" >/dev/null 2>&1; then
  echo "fuzz: skipped, clang with libFuzzer is not installed (Debian: clang libclang-rt-14-dev)"
  exit 0
fi

cmake --preset fuzz -DCMAKE_CXX_COMPILER="$cxx" >/dev/null
cmake --build --preset fuzz -j "$TINTORA_JOBS" >/dev/null
if [ ${#targets[@]} -eq 0 ]; then
  # One target per module, from the list CMake holds.
  mapfile -t targets <build-fuzz/tintora_modules.txt
fi

# A small quarantine keeps AddressSanitizer's use-after-free checks for recent
# blocks and doubles the calls per second: every call allocates its arguments
# afresh, and with the default 256 MiB quarantine most of the time went into
# fresh pages.
export ASAN_OPTIONS="${ASAN_OPTIONS:-quarantine_size_mb=16}"

if [ "$mode" = smoke ]; then
  # The smoke's tests carry the label "fuzz"; their regex keeps the
  # (unbuilt) unit tests of this build folder out.
  exec ctest --test-dir build-fuzz -L fuzz -R '^fuzz_smoke\.' -j "$TINTORA_JOBS" --output-on-failure
fi

out=build-fuzz/fuzz
mkdir -p "$out/crashes" "$out/logs"
if [ "$mode" = merge ]; then
  for name in "${targets[@]}"; do
    mkdir -p "modules/$name/fuzz_corpus" "$out/found/$name"
    "$out/fuzz_$name" -merge=1 -use_counters=0 -max_len=4096 -artifact_prefix="$out/crashes/${name}-" \
      "modules/$name/fuzz_corpus" "$out/found/$name" \
      >"$out/logs/merge_$name.log" 2>&1
    echo "$name: $(ls "modules/$name/fuzz_corpus" | wc -l) inputs in modules/$name/fuzz_corpus"
  done
  exit 0
fi

pids=()
for name in "${targets[@]}"; do
  # A new module's corpus starts empty; --merge then fills it.
  mkdir -p "$out/found/$name" "modules/$name/fuzz_corpus"
  "$out/fuzz_$name" -max_total_time="$seconds" -max_len=4096 -timeout=20 -rss_limit_mb=3072 \
    -print_final_stats=1 -artifact_prefix="$out/crashes/${name}-" \
    "$out/found/$name" "modules/$name/fuzz_corpus" >"$out/logs/$name.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  name="${targets[$i]}"
  if wait "${pids[$i]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/logs/$name.log")
    cov=$(grep -o 'cov: [0-9]*' "$out/logs/$name.log" | tail -1)
    echo "$name: ok, $runs calls in ${seconds}s ($cov)"
  else
    failed=1
    echo "$name: FAILED, see $out/logs/$name.log; input in $out/crashes/"
    grep -E '^\*\*\* fuzz check failed|ERROR: (AddressSanitizer|libFuzzer)|runtime error' \
      "$out/logs/$name.log" | head -3 | sed 's/^/    /'
  fi
done
exit "$failed"
