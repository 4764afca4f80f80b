#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/build.sh

# Editor tests need a display; a headless machine gets a virtual one.
runner=()
[[ -n ${DISPLAY:-} ]] || runner=(xvfb-run --auto-servernum)
"${runner[@]}" ctest --test-dir build --output-on-failure --timeout 600
