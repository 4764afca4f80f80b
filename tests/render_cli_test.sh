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

if ! "$render" --list-presets | grep -q "^Quarter Gate "; then
    echo "FAIL: --list-presets does not list Quarter Gate"
    failures=$((failures + 1))
fi
rm -f "$out"
if ! "$render" -o "$out" --seconds 0.5 --preset "quarter gate" --param MAINFrequency=0.5 >/dev/null || [[ ! -s $out ]]; then
    echo "FAIL: a render from a preset failed"
    failures=$((failures + 1))
fi

if [[ $failures -ne 0 ]]; then
    echo "$failures renderer check(s) failed"
    exit 1
fi
echo "renderer checks passed"
