#!/usr/bin/env bash
# The renderer refuses bad arguments with a message and a non-zero exit, and
# never leaves a partial output file; good arguments render.
#   render_cli_test.sh PATH_TO_TALVORINE_RENDER
set -u
render=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/in" "$work/out"
out="$work/out/out.wav"
printf 'not audio' > "$work/in/not-audio.wav"
failures=0

expect_refusal() {
    local expected_message=$1
    shift
    rm -f "$out"
    if "$render" "$@" >/dev/null 2>"$work/in/err"; then
        echo "FAIL: accepted $*"
        failures=$((failures + 1))
    elif ! grep -qF -- "$expected_message" "$work/in/err"; then
        echo "FAIL: $* said '$(head -n 1 "$work/in/err")', expected '$expected_message'"
        failures=$((failures + 1))
    elif [[ -n $(ls -A "$work/out") ]]; then
        echo "FAIL: $* left files behind: $(ls -A "$work/out")"
        failures=$((failures + 1))
    fi
}

expect_refusal "unknown parameter 'NoSuch'" -o "$out" --param NoSuch=0.5
expect_refusal "out of range for MAINFrequency" -o "$out" --param MAINFrequency=1.01
expect_refusal "out of range for PTNShape" -o "$out" --param PTNShape=7
expect_refusal "PTNShape takes a whole number" -o "$out" --param PTNShape=2.5
expect_refusal "needs ID=VALUE" -o "$out" --param MAINFrequency
expect_refusal "--block needs a number" -o "$out" --block 0
expect_refusal "--rate needs a number" -o "$out" --rate 100
expect_refusal "unknown option" -o "$out" --loud
expect_refusal "unknown preset 'No Such'" -o "$out" --preset "No Such"
expect_refusal "--preset needs a value" -o "$out" --preset
expect_refusal "out of range for Drift" -o "$out" --preset "Drift Pad" --param Drift=2
expect_refusal "cannot read" -o "$out" "$work/in/missing.wav"
expect_refusal "cannot read" -o "$out" "$work/in/not-audio.wav"
expect_refusal "cannot write" -o "$work/out/no/such/folder/out.wav" --seconds 0.2

if ! "$render" -o "$out" --seconds 0.5 --block 100 --param Harmonic=0 --play --tempo 90 --mono >/dev/null; then
    echo "FAIL: a good render failed"
    failures=$((failures + 1))
elif [[ ! -s $out ]]; then
    echo "FAIL: a good render wrote nothing"
    failures=$((failures + 1))
fi

# Writes and reads 32-bit float WAV files for the checks below.
wav_tool() {
    python3 - "$@" <<'PY'
import math, struct, sys

def write(path, rate, frames):
    data = b"".join(struct.pack("<2f", *f) for f in frames)
    fmt = struct.pack("<HHIIHH", 3, 2, rate, rate * 8, 8, 32)
    with open(path, "wb") as out:
        out.write(b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(data)) + b"WAVE")
        out.write(b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data)

def read(path):
    raw = open(path, "rb").read()
    position, channels, rate = 12, 2, 44100
    while position + 8 <= len(raw):
        tag, size = raw[position:position + 4], struct.unpack("<I", raw[position + 4:position + 8])[0]
        body = raw[position + 8:position + 8 + size]
        if tag == b"fmt ":
            channels, rate = struct.unpack("<HI", body[2:8])
        elif tag == b"data":
            values = struct.unpack("<%df" % (len(body) // 4), body)
            return rate, [values[i::channels] for i in range(channels)]
        position += 8 + size + (size & 1)
    sys.exit("no data in " + path)

command, path = sys.argv[1], sys.argv[2]
rate = 44100
if command == "nan-burst":
    # One second of a steady tone with 50 ms of NaN and infinities from 0.4 s.
    bad = [float("nan"), float("inf"), -float("inf")]
    write(path, rate, [(bad[i % 3], bad[i % 3]) if 0.4 * rate <= i < 0.45 * rate else
                       (0.3 * math.sin(0.05 * i),) * 2 for i in range(rate)])
elif command == "tone":
    write(path, rate, [(0.3 * math.sin(0.05 * i),) * 2 for i in range(int(float(sys.argv[3]) * rate))])
elif command == "finite-after":
    rate, channels = read(path)
    first = int(float(sys.argv[3]) * rate)
    bad = [i for c in channels for i in range(first, len(c)) if not math.isfinite(c[i])]
    if bad:
        sys.exit("non-finite sample at %d" % bad[0])
elif command == "step-levels":
    # RMS of each step-long window, "loud" or "quiet" against the loudest.
    rate, channels = read(path)
    step = int(float(sys.argv[3]) * rate)
    levels = [math.sqrt(sum(x * x for x in channels[0][s:s + step]) / step)
              for s in range(0, len(channels[0]) - step + 1, step)]
    print(" ".join("loud" if level > 0.5 * max(levels) else "quiet" for level in levels))
PY
}

# Bad samples from a faulty source leave the rest of the render intact.
wav_tool nan-burst "$work/in/nan.wav"
if ! "$render" "$work/in/nan.wav" -o "$out" >/dev/null; then
    echo "FAIL: rendering a file with a NaN burst failed"
    failures=$((failures + 1))
elif ! message=$(wav_tool finite-after "$out" 0.55); then
    echo "FAIL: after a NaN burst: $message"
    failures=$((failures + 1))
fi

# Synced from two beats before zero, a pattern of alternating steps gates
# every other beat, through zero as everywhere else: beats -2 and 0 sound,
# -1 and 1 are silent (quarter-note steps, 120 bpm: half a second each).
wav_tool tone "$work/in/tone.wav" 2
"$render" "$work/in/tone.wav" -o "$out" --play --start -2 --tempo 120 --param PTNSync=1 --param PTNSyncSpeed=7 \
    --param PTNPattern1=1 --param PTNPattern2=1 --param PTNShape=4 --param Harmonic=0 --param MODPtn=1 >/dev/null
levels=$(wav_tool step-levels "$out" 0.5)
if [[ $levels != "loud quiet loud quiet" ]]; then
    echo "FAIL: synced render from beat -2 gates '$levels', expected 'loud quiet loud quiet'"
    failures=$((failures + 1))
fi

if ! "$render" --list-presets | grep -q "^Quarter Gate "; then
    echo "FAIL: --list-presets does not list Quarter Gate"
    failures=$((failures + 1))
fi
rm -f "$out"
if ! "$render" -o "$out" --seconds 0.5 --preset "quarter gate" --param MAINFrequency=0.5 >/dev/null || [[ ! -s $out ]]; then
    echo "FAIL: a render from a preset failed"
    failures=$((failures + 1))
fi

# Both forms of the filter give the same file.
if "$render" -o "$work/out/avx.wav" --seconds 0.5 --param MAINResonance=1 >/dev/null &&
    "$render" -o "$work/out/sse2.wav" --seconds 0.5 --param MAINResonance=1 --sse2 >/dev/null; then
    if ! cmp -s "$work/out/avx.wav" "$work/out/sse2.wav"; then
        echo "FAIL: --sse2 renders differ from the default form"
        failures=$((failures + 1))
    fi
else
    echo "FAIL: a render with --sse2 failed"
    failures=$((failures + 1))
fi
rm -f "$work/out/avx.wav" "$work/out/sse2.wav"

if [[ $failures -ne 0 ]]; then
    echo "$failures renderer check(s) failed"
    exit 1
fi
echo "renderer checks passed"
