#!/usr/bin/env bash
# Installs every system package the build, the tests and the hosts need, on
# Debian or Ubuntu, then fetches JUCE and the font (tools/setup/fetch-deps.sh), so
# that configuring and building need no network. With --arm64 it also
# installs the cross compiler, qemu and the arm64 libraries beside the
# machine's own, for tools/build-arm64.sh.
#   tools/setup/setup.sh [--arm64]
set -euo pipefail

libraries=(
    # what JUCE links on Linux (Debian's JUCE uses the system png, jpeg and zlib)
    libasound2-dev libjack-jackd2-dev libfreetype-dev libfontconfig1-dev
    libx11-dev libxcomposite-dev libxcursor-dev libxext-dev libxinerama-dev
    libxrandr-dev libxrender-dev libpng-dev libjpeg-dev zlib1g-dev
    # tests
    libgtest-dev libgmock-dev
    # the LV2 tests' small host, and the mouse it drags the editor's knobs with
    liblilv-dev libxtst-dev
)
packages=(
    # toolchain
    build-essential clang cmake ninja-build ccache pkg-config git ca-certificates
    # fetching JUCE from Debian's source package
    dpkg-dev xz-utils debian-archive-keyring patch
    "${libraries[@]}"
    # benchmarks and the tests' display
    libbenchmark-dev xvfb xauth python3
    # checking the .deb package
    lintian
    # real hosts
    lilv-utils jalv jackd2 ardour python3-jack-client python3-numpy gdb
    # Audacity 3.2 with mod-script-pipe (AudacityEffect), x11-utils for its
    # window titles when it hangs
    audacity x11-utils
)
# npm fetches the editor's font.
command -v npm >/dev/null || packages+=(npm)

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
if [[ ${1:-} == --arm64 && $(dpkg --print-architecture) != arm64 ]]; then
    packages+=(g++-aarch64-linux-gnu qemu-user-static "${libraries[@]/%/:arm64}")
    dpkg --print-foreign-architectures | grep -qx arm64 || "${sudo[@]}" dpkg --add-architecture arm64
fi

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if [[ ${#missing[@]} -eq 0 ]]; then
    echo "setup: all packages present"
else
    echo "setup: installing ${missing[*]}"
    "${sudo[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

"$(dirname "$0")/fetch-deps.sh"
