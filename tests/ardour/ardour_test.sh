#!/usr/bin/env bash
# Drives Ardour headless (ardour7-lua, Dummy backend) with the built VST3 and
# LV2: loads factory presets, reads the controls back and captures what the
# plug-in plays while the transport rolls, in several sessions per format;
# compare.py checks them against talvorine-render. Then one VST3 session
# runs under gdb, which records on which threads the plug-in calls Ardour's
# VST3 host callbacks (handler_threads.py).
#   ardour_test.sh VST3_BUNDLE VST3_PRESET_DIR LV2_BUNDLE LV2_PRESET_BUNDLE RENDER PRESETS_JSON
set -euo pipefail
vst3_bundle=$1
vst3_presets=$2
lv2_bundle=$3
lv2_presets=$4
render=$5
presets_json=$6
here=$(cd "$(dirname "$0")" && pwd)

# A preset load that hangs Ardour is one of the faults this test is for.
readonly load_limit_seconds=120
# Fresh sessions per format: a crash that comes now and then shows in one of
# them. A session that dies fails the test; none is repeated, because a
# repeat would hide our crashes as well as Ardour's. (Ardour 7.3's exporter
# corrupts its own heap in ardour7-lua now and then, which is why nothing
# here exports.)
readonly runs=5

command -v ardour7-lua >/dev/null || { echo "ardour7-lua not found (Debian package ardour)"; exit 1; }
command -v gdb >/dev/null || { echo "gdb not found (Debian package gdb)"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A home of its own: Ardour's configuration, the Lua processors and the
# plug-ins where a user's would be.
export HOME=$work/home
mkdir -p "$HOME/.config/ardour7/scripts" "$HOME/.vst3/presets/Vashel" "$work/lv2"
cp "$here/test-signal.lua" "$here/capture.lua" "$HOME/.config/ardour7/scripts/"
ln -s "$(realpath "$vst3_bundle")" "$HOME/.vst3/"
ln -s "$(realpath "$vst3_presets")" "$HOME/.vst3/presets/Vashel/Talvorine - Flux Crest"
ln -s "$(realpath "$lv2_bundle")" "$(realpath "$lv2_presets")" "$work/lv2/"
export LV2_PATH=$work/lv2
# Ardour finds VST3 plug-ins through the index its scanner writes.
LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -q -f "$HOME/.vst3/$(basename "$vst3_bundle")"

# run_session LABEL LOG COMMAND...: one session under the time limit. It
# passes if it exits with 0 after printing "done".
run_session() {
    local label=$1 log=$2
    shift 2
    local status=0
    timeout --kill-after=10 $load_limit_seconds stdbuf -oL "$@" >"$log" 2>&1 || status=$?
    if [[ $status -eq 124 || $status -eq 137 ]]; then
        echo "FAIL: $label did not finish within $load_limit_seconds s"
    elif [[ $status -ne 0 ]] || ! grep -qx "done" "$log"; then
        echo "FAIL: $label died or stopped before \"done\" (status $status$( ((status > 128)) && echo ", signal $((status - 128))"))"
    else
        return 0
    fi
    grep -v "^\[ERROR\]: Ignored format" "$log" | tail -n 20
    return 1
}

started=$SECONDS
for format in lv2 vst3; do
    for run in $(seq 1 $runs); do
        out=$work/out/$format/$run
        mkdir -p "$out"
        run_session "Ardour with the $format (session $run of $runs)" "$out/session.log" \
            ardour7-lua "$here/session.lua" "$format" "$work/session-$format-$run" "$out" || exit 1
        rm -rf "$work/session-$format-$run"
    done
done
echo "$((2 * runs)) Ardour sessions took $((SECONDS - started)) s"

failed=0
started=$SECONDS
python3 "$here/compare.py" check "$render" "$presets_json" "$work/out" 2>&1 || failed=1
echo "The comparison took $((SECONDS - started)) s"

# One more VST3 session, under gdb: the plug-in, whose editor never opens,
# must call Ardour's IComponentHandler and friends only from the thread that
# loads its presets. luasession runs with the environment its wrapper gives it.
started=$SECONDS
wrapper=$(command -v ardour7-lua)
luasession=$(sed -n 's/^exec \([^ ]*\) .*/\1/p' "$wrapper")
log=$work/out/threads.log
mkdir -p "$work/out/threads"
status=0
(
    eval "$(grep '^export ' "$wrapper")"
    LIBARDOUR=$(ldd "$luasession" | awk '/libardour\.so/ { print $3 }')
    export LIBARDOUR
    exec timeout --kill-after=10 $load_limit_seconds gdb -batch -nx -x "$here/handler_threads.py" \
        --args "$luasession" "$here/session.lua" vst3 "$work/session-threads" "$work/out/threads"
) >"$log" 2>&1 || status=$?
grep "^threads: " "$log" || true
if [[ $status -eq 124 || $status -eq 137 ]]; then
    echo "FAIL: Ardour with the vst3 under gdb did not finish within $load_limit_seconds s"
    tail -n 20 "$log"
    failed=1
elif ! grep -qx "done" "$log"; then
    echo "FAIL: Ardour with the vst3 under gdb died (status $status)"
    grep -v "^\[ERROR\]: Ignored format" "$log" | tail -n 40
    failed=1
elif [[ $status -ne 0 ]]; then
    echo "FAIL: the thread check (status $status)"
    failed=1
fi
python3 "$here/compare.py" controls "$presets_json" "$log" 2>&1 || failed=1
echo "The thread check took $((SECONDS - started)) s"

if ((failed)); then
    echo "FAIL: see the checks above"
    exit 1
fi
