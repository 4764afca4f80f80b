#!/usr/bin/env bash
# Builds the plug-in, installs the VST3 into ~/.vst3 and the LV2 into ~/.lv2,
# prints what a host sees and renders the built-in demo loop through the
# plug-in into talvorine-demo.wav. The factory presets go where VST3 and LV2
# hosts look for them.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/build.sh Talvorine_All talvorine-render talvorine_factory_presets
cmake --install build --component plugins
build/render/talvorine-render --info
build/render/talvorine-render --output talvorine-demo.wav
