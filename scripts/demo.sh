#!/usr/bin/env bash
# Set-up, build, and the demo: every module called once through the stand-in host,
# then (when Octave is installed) on real data inside Octave.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
./build/tools/tintora_demo
if command -v octave-cli >/dev/null && [ -d build/octave ]; then
  echo
  # build/octave goes in front of octave/, so its module files shadow the help files.
  octave-cli --norc --no-history -q --eval "addpath('octave'); addpath('build/octave'); tintora_demo('testdata', 'build/demo')"
fi
