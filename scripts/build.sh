#!/usr/bin/env bash
# Configures and builds everything into build/ (extra arguments go to cmake).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/jobs.sh
cmake --preset default "$@" >/dev/null
cmake --build --preset default -j "$TINTORA_JOBS"
