#!/usr/bin/env bash
# Counts the instructions of every benchmark run under callgrind, which gives
# the same figure run after run on any x86 machine, busy or not. The last
# line is the one to compare across commits. The many-instance rows are left
# out: each instance runs the single run's instructions, and what they measure
# is the caches.
#   bench/count-instructions.sh [BUILD_DIR] [--sse2]
set -euo pipefail
build=${1:-build}
shift || true
bench="$build/bench/talvorine-bench"
seconds=2

command -v valgrind >/dev/null || { echo "valgrind is needed (apt-get install valgrind)" >&2; exit 1; }

declare -A perFrame
printf '%-34s %20s\n' run "instructions/frame"
while read -r key frames; do
    out=$(mktemp)
    valgrind --tool=callgrind --callgrind-out-file="$out" --collect-atstart=no \
        --toggle-collect='*processMeasured*' "$bench" --seconds "$seconds" --only "$key" "$@" >/dev/null 2>&1
    total=$(sed -n 's/^summary: //p; s/^totals: //p' "$out" | head -n 1)
    rm -f "$out"
    perFrame[$key]=$((total / frames))
    printf '%-34s %20s\n' "$key" "${perFrame[$key]}"
done < <("$bench" --seconds "$seconds" --list | grep -v '^instances-')

busy=${perFrame[busy-44100-stereo-512]}
reference=${perFrame[reference-44100-stereo-512]}
silent=${perFrame[silent-default-44100-stereo-512]}
ratio=$(awk -v a="$busy" -v b="$reference" 'BEGIN { printf "%.2f", a / b }')
silence=$(awk -v a="$silent" -v b="$busy" 'BEGIN { printf "%.2f", a / b }')
echo "summary (44100 Hz stereo, 512-sample blocks, instructions per stereo sample): busy $busy," \
    "default ${perFrame[default-44100-stereo-512]}, JUCE reference $reference, ratio $ratio; silent (default settings)/busy $silence"
