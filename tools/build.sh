#!/usr/bin/env bash
# Sets up the machine and builds the given targets (all when none are given)
# into build/. With --arm64, on an x86 machine, it cross-builds for 64-bit ARM
# Linux into build-arm64/ (the plug-in in every format, talvorine-render, the
# factory presets and the unit tests unless targets are given); programs the
# build must run go through qemu. With --clang it builds with clang into
# build-clang/.
#   tools/build.sh [--arm64 | --clang] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."

build=build
options=()
setup=()
case ${1:-} in
    --arm64)
        shift
        build=build-arm64
        setup=(--arm64)
        options=(-DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake)
        [[ $# -gt 0 ]] || set -- Talvorine_VST3 Talvorine_LV2 Talvorine_Standalone talvorine-render \
                                  talvorine_factory_presets talvorine_tests
        ;;
    --clang)
        shift
        build=build-clang
        options=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
        ;;
esac

tools/setup/setup.sh "${setup[@]}"

# Configuring and building need no network, and run without one wherever the
# machine can cut it (a network namespace: as root, or as a user where user
# namespaces are allowed), so that a step that reaches out fails here.
offline=()
if unshare -rn true 2>/dev/null; then
    offline=(unshare -rn)
elif unshare -n true 2>/dev/null; then
    offline=(unshare -n)
else
    echo "build: cannot cut the network here; building with it"
fi
"${offline[@]}" cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${options[@]}"
"${offline[@]}" cmake --build "$build" --parallel "$(nproc)" ${1:+--target "$@"}
