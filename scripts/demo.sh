#!/usr/bin/env bash
# Set-up, build, and the demo: every module called once through the stand-in host.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
./build/tools/tintora_demo
