#!/usr/bin/env bash
# Drives Ardour headless (ardour7-lua, Dummy backend) with the built VST3 and
# LV2: loads factory presets, reads the controls back and exports renders,
# then compare.py checks them against talvorine-render.
#   ardour_test.sh VST3_BUNDLE VST3_PRESET_DIR LV2_BUNDLE LV2_PRESET_BUNDLE RENDER PRESETS_JSON
set -euo pipefail
vst3_bundle=$1
vst3_presets=$2
lv2_bundle=$3
lv2_presets=$4
render=$5
presets_json=$6
here=$(cd "$(dirname "$0")" && pwd)

# A preset load that hangs Ardour is the fault this test is for: no retry.
readonly load_limit_seconds=120
# Ardour's luasession itself crashes now and then on the way out of a
# session that exported; such a run is repeated.
readonly attempts=3

command -v ardour7-lua >/dev/null || { echo "ardour7-lua not found (Debian package ardour)"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A home of its own: Ardour's configuration, the test signal, the export
# format and the plug-ins where a user's would be.
export HOME=$work/home
mkdir -p "$HOME/.config/ardour7/scripts" "$HOME/.config/ardour7/export" "$HOME/.vst3/presets/Vashel" "$work/lv2"
cp "$here/test-signal.lua" "$HOME/.config/ardour7/scripts/"
cp "$here/float-wav.preset" "$HOME/.config/ardour7/export/"
ln -s "$(realpath "$vst3_bundle")" "$HOME/.vst3/"
ln -s "$(realpath "$vst3_presets")" "$HOME/.vst3/presets/Vashel/Talvorine - Flux Crest"
ln -s "$(realpath "$lv2_bundle")" "$(realpath "$lv2_presets")" "$work/lv2/"
export LV2_PATH=$work/lv2
# Ardour finds VST3 plug-ins through the index its scanner writes.
LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -q -f "$HOME/.vst3/$(basename "$vst3_bundle")"

started=$SECONDS
for format in lv2 vst3; do
    for attempt in $(seq 1 $attempts); do
        rm -rf "$work/session-$format" "$work/out/$format"
        status=0
        timeout --kill-after=10 $load_limit_seconds stdbuf -oL \
            ardour7-lua "$here/session.lua" "$format" "$work/session-$format" "$work/out/$format" \
            >"$work/out-$format.log" 2>&1 || status=$?
        grep -v "^\[ERROR\]: Ignored format" "$work/out-$format.log" >"$work/clean-$format.log" || true
        if [[ $status -eq 124 || $status -eq 137 ]]; then
            echo "FAIL: Ardour with the $format did not finish within $load_limit_seconds s"
            tail -n 20 "$work/clean-$format.log"
            exit 1
        fi
        if grep -qx "done" "$work/out-$format.log"; then
            break
        fi
        echo "Ardour with the $format stopped (status $status) on attempt $attempt:"
        tail -n 5 "$work/clean-$format.log"
        if [[ $attempt -eq $attempts ]] || grep -q "^Error:" "$work/out-$format.log"; then
            echo "FAIL: Ardour did not get through the session with the $format"
            exit 1
        fi
    done
    cp "$work/out-$format.log" "$work/out/$format.log"
done
echo "Ardour runs took $((SECONDS - started)) s"

python3 "$here/compare.py" check "$render" "$presets_json" "$work/out" 2>&1 || {
    echo "FAIL: see the checks above"
    exit 1
}
