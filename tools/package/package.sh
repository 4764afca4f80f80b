#!/usr/bin/env bash
# Builds the .deb package into build/packages (build-arm64/packages with
# --arm64): the plug-in in every format, its factory presets and the
# standalone app, installed under /usr.
#   tools/package/package.sh [--arm64]
set -euo pipefail
cd "$(dirname "$0")/../.."

build=build
cross=()
if [[ ${1:-} == --arm64 ]]; then
    build=build-arm64
    cross=(--arm64)
fi
tools/build.sh "${cross[@]}" Talvorine_VST3 Talvorine_LV2 Talvorine_Standalone talvorine_factory_presets \
    talvorine_package_docs
# dpkg-shlibdeps reads the binaries with the tools of the package's architecture.
[[ ${#cross[@]} -eq 0 ]] || export DEB_HOST_ARCH=arm64
(cd "$build" && cpack -G DEB -B packages)
ls "$build"/packages/*.deb
