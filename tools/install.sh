#!/usr/bin/env bash
# Builds the plug-in, installs the VST3 into ~/.vst3 and the LV2 into ~/.lv2,
# and runs the command-line front end.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/build.sh Talvorine_All talvorine-render
cmake --install build --component plugins
build/tools/render/talvorine-render
