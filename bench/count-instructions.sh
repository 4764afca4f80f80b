#!/usr/bin/env bash
# Counts instructions per stereo sample with callgrind, which gives the same
# figure run after run on any x86 machine, busy or not.
#   bench/count-instructions.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
bench="$build/bench/talvorine-bench"
seconds=2
samples=$((seconds * 44100))

count() {
    local run=$1 function=$2 out
    out=$(mktemp)
    valgrind --tool=callgrind --callgrind-out-file="$out" --collect-atstart=no \
        --toggle-collect="$function" "$bench" "$seconds" "$run" >/dev/null 2>&1
    local total
    total=$(sed -n 's/^summary: //p; s/^totals: //p' "$out" | head -n 1)
    rm -f "$out"
    echo $((total / samples))
}

default=$(count default 'TalvorineAudioProcessor::processBlock*')
busy=$(count busy 'TalvorineAudioProcessor::processBlock*')
reference=$(count reference '*processReferenceBlock*')
echo "instructions per stereo sample: default $default, busy $busy, JUCE reference $reference"
