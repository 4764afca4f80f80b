#!/usr/bin/env bash
# Sets up the machine and builds the given targets (all when none are given).
#   tools/build.sh [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."

tools/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel "$(nproc)" ${1:+--target "$@"}
