# The one job count of the build and test scripts and of the release build:
# TINTORA_JOBS, by default what nproc says this process may use. Sourced by
# the scripts; exported, so every script, ctest and `cmake --build` they
# start (and the release stage, which reads it too) use the same number.
# On a machine shared with others, set it lower: TINTORA_JOBS=4 bash scripts/test.sh
TINTORA_JOBS=${TINTORA_JOBS:-$(nproc)}
if ! [[ "$TINTORA_JOBS" =~ ^[1-9][0-9]*$ ]]; then
  echo "TINTORA_JOBS must be a whole number of at least 1, not '$TINTORA_JOBS'" >&2
  exit 2
fi
export TINTORA_JOBS
