#!/usr/bin/env bash
# Memory per instance in Ardour, the DAW from Debian: a headless session
# (ardour7-lua, Dummy backend) of ten tracks gets one instance, which loads
# the library, then COUNT more, as LV2 and as VST3; prints how much the
# resident set grew per instance (bench/ardour-memory.lua).
#   bench/ardour-memory.sh [BUILD_DIR] [COUNT]
set -euo pipefail
build=${1:-build}
count=${2:-200}
here=$(cd "$(dirname "$0")" && pwd)
artefacts=$(realpath "$build/Talvorine_artefacts/Release")

command -v ardour7-lua >/dev/null || { echo "ardour7-lua not found (Debian package ardour)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A home of its own, so that only this build's plug-in is found.
export HOME=$work/home
mkdir -p "$HOME/.vst3" "$work/lv2"
ln -s "$artefacts/VST3/TalvorineFluxCrest.vst3" "$HOME/.vst3/"
ln -s "$artefacts/LV2/TalvorineFluxCrest.lv2" "$work/lv2/"
export LV2_PATH=$work/lv2
LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -q -f "$HOME/.vst3/TalvorineFluxCrest.vst3"

for format in lv2 vst3; do
    ardour7-lua "$here/ardour-memory.lua" "$format" "$work/session-$format" "$count" 2>&1 | grep "instances added"
done
