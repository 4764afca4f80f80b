#!/usr/bin/env bash
# Builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer (clang,
# with the libFuzzer targets) and runs them, fuzzes the parsers of outside
# data for a bounded time, and runs the concurrency test under
# ThreadSanitizer. Any report fails the run.
#   tools/test-sanitizers.sh [FUZZ_SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
fuzz_seconds=${1:-60}

tools/setup/setup.sh
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
missing=()
for package in clang libclang-rt-dev; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [[ ${#missing[@]} -gt 0 ]]; then
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

runner=()
[[ -n ${DISPLAY:-} ]] || runner=(xvfb-run --auto-servernum)

echo "== AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DTALVORINE_SANITIZE=address,undefined -DTALVORINE_FUZZ=ON
cmake --build build-asan --parallel "$(nproc)" --target talvorine_tests talvorine_fuzz_state talvorine_fuzz_settings
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Leaks inside system libraries that are not ours to fix.
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan-suppressions.txt
"${runner[@]}" build-asan/tests/talvorine_tests --gtest_brief=1

echo "== Fuzzing for ${fuzz_seconds} s each"
for target in state settings; do
    corpus="build-asan/fuzz-corpus-$target"
    mkdir -p "$corpus"
    "build-asan/tests/fuzz/talvorine_fuzz_$target" -max_total_time="$fuzz_seconds" -timeout=10 -max_len=65536 \
        -print_final_stats=1 "$corpus" 2>&1 | tail -n 12
done

echo "== ThreadSanitizer"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVORINE_SANITIZE=thread
cmake --build build-tsan --parallel "$(nproc)" --target talvorine_tests
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    "${runner[@]}" build-tsan/tests/talvorine_tests --gtest_filter='ConcurrencyTest.*:EditorTest.OpeningAndClosingWhileAudioRunsIsSafe'

echo "sanitizers: all clean"
