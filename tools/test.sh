#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test, then the DSP
# tests and the renders of an arm64 and a clang build.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/build.sh

# Editor tests need a display; a headless machine gets a virtual one.
runner=()
[[ -n ${DISPLAY:-} ]] || runner=(xvfb-run --auto-servernum)
"${runner[@]}" ctest --test-dir build --output-on-failure --timeout 600

# The same sources built for arm64 (run under qemu) and with clang: their DSP
# tests, and renders that match the GCC build's (to the bit with clang).
dspTests='-Editor*:LookAndFeel*:Processor*:FactoryPreset*:Concurrency*'
if [[ $(uname -m) == x86_64 ]]; then
    tools/build.sh --arm64 talvorine_tests talvorine-render
    qemu-aarch64-static build-arm64/tests/talvorine_tests --gtest_filter="$dspTests" --gtest_brief=1
    tests/builds/renders_match_test.sh build/render/talvorine-render build-arm64/render/talvorine-render
fi
tools/build.sh --clang talvorine_tests talvorine-render
build-clang/tests/talvorine_tests --gtest_filter="$dspTests" --gtest_brief=1
tests/builds/renders_match_test.sh build/render/talvorine-render build-clang/render/talvorine-render --exact
