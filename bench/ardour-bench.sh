#!/usr/bin/env bash
# The plug-in in Ardour, the DAW from Debian, headless (ardour7-lua, Dummy
# backend; bench/ardour-bench.lua), as LV2 and as VST3: memory per instance
# after COUNT instances, and Ardour's own timing of a silent instance beside
# a playing one over SECONDS of rolling.
#   bench/ardour-bench.sh [BUILD_DIR] [COUNT] [SECONDS]
set -euo pipefail
build=${1:-build}
count=${2:-200}
seconds=${3:-10}
here=$(cd "$(dirname "$0")" && pwd)
artefacts=$(realpath "$build/Talvorine_artefacts/Release")

command -v ardour7-lua >/dev/null || { echo "ardour7-lua not found (Debian package ardour)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A home of its own, so that only this build's plug-in is found.
export HOME=$work/home
mkdir -p "$HOME/.vst3" "$HOME/.config/ardour7/scripts" "$work/lv2"
cp "$here/../tests/ardour/test-signal.lua" "$HOME/.config/ardour7/scripts/"
ln -s "$artefacts/VST3/TalvorineFluxCrest.vst3" "$HOME/.vst3/"
ln -s "$artefacts/LV2/TalvorineFluxCrest.lv2" "$work/lv2/"
export LV2_PATH=$work/lv2
LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -q -f "$HOME/.vst3/TalvorineFluxCrest.vst3"

for format in lv2 vst3; do
    ardour7-lua "$here/ardour-bench.lua" memory "$format" "$work/memory-$format" "$count" 2>&1 | grep " memory: "
    ardour7-lua "$here/ardour-bench.lua" silence "$format" "$work/silence-$format" "$seconds" 2>&1 | grep " silence: "
done
