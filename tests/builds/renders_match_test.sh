#!/usr/bin/env bash
# Another build's renderer (arm64 under qemu, or a clang build) against the
# GCC build's over a table of settings: each pair of files is the same to the
# bit or, unless --exact, apart by no more than -110 dB of full scale; the
# test lists which are not identical.
#   renders_match_test.sh REFERENCE_RENDER OTHER_RENDER [--exact]
set -euo pipefail
reference=$1
other=$2
exact=${3:-}
runner=()
# An arm64 program (ELF machine 0xb7) on another machine runs under qemu.
if [[ $(od -An -tx1 -j18 -N1 "$other" | tr -d ' ') == b7 && $(uname -m) != aarch64 ]]; then
    runner=(qemu-aarch64-static)
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cases=(
    "defaults|--rate 44100"
    "busy|--rate 44100 -p MAINResonance=1 -p TONESlope=3 -p TONEColor=0 -p MODPtn=1 -p Drift=0.7"
    "Screaming Ramp at 96 kHz|--rate 96000 --preset Screaming_Ramp"
    "Drift Pad in mono|--rate 44100 --mono --preset Drift_Pad"
    "Envelope Wah at 22.05 kHz|--rate 22050 --preset Envelope_Wah -b 77"
    "Stereo Trance Gate synced|--rate 48000 --preset Stereo_Trance_Gate --play --tempo 97 --start 3.3 -b 1000"
    "Random Steps, 1-sample blocks|--rate 44100 --preset Random_Steps -b 1"
    "Ducking Filter gating|--rate 48000 --preset Ducking_Filter -p Harmonic=0 -b 333"
    "Polyrhythm Talk at 88.2 kHz|--rate 88200 --preset Polyrhythm_Talk -b 4096"
)

failed=0
for entry in "${cases[@]}"; do
    name=${entry%%|*}
    read -ra args <<<"${entry#*|}"
    args=("${args[@]//_/ }")
    "$reference" --seconds 3 -o "$work/reference.wav" "${args[@]}" >/dev/null
    "${runner[@]}" "$other" --seconds 3 -o "$work/other.wav" "${args[@]}" >/dev/null
    if cmp -s "$work/reference.wav" "$work/other.wav"; then
        echo "identical  $name"
        continue
    fi
    verdict=$(python3 - "$work/reference.wav" "$work/other.wav" <<'PY'
import sys
import numpy as np
def samples(path):
    with open(path, "rb") as f:
        data = f.read()
    at = data.index(b"data") + 8
    size = int.from_bytes(data[at - 4:at], "little")
    return np.frombuffer(data[at:at + size], dtype="<f4")
a, b = samples(sys.argv[1]), samples(sys.argv[2])
if a.size != b.size:
    print("lengths differ")
    sys.exit()
worst = float(np.max(np.abs(a.astype(np.float64) - b)))
print(f"{20 * np.log10(worst):.1f} dB, {np.count_nonzero(a != b)} of {a.size} samples differ")
PY
)
    echo "differ     $name: $verdict"
    level=${verdict%% dB*}
    if [[ $exact == --exact || $verdict == "lengths differ" ]] || python3 -c "import sys; sys.exit(0 if float('$level') > -110 else 1)"; then
        failed=1
    fi
done
exit $failed
