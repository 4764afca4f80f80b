#!/usr/bin/env bash
# Sets up the machine and builds the given targets (all when none are given).
#   tools/build.sh [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."

tools/setup/setup.sh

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
"${offline[@]}" cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
"${offline[@]}" cmake --build build --parallel "$(nproc)" ${1:+--target "$@"}
