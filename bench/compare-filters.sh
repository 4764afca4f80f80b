#!/usr/bin/env bash
# Compares the stereo filter of two or more build trees in one process: each
# build's shared-code library goes into a shared object of its own, and the
# objects take turns block by block (bench/CompareFilters.cpp). Use it to
# judge a change of the filter on a machine whose clock or neighbours vary.
#   bench/compare-filters.sh [--sse2] [--rate HZ] [--block N] SOURCE_DIR:BUILD...
#   bench/compare-filters.sh --processor [--mono] [--sse2] [--rate HZ] [--block N] BUILD...
# BUILD is a build directory that has built the plug-in's library
# (tools/build.sh, or cmake --build BUILD --target Talvorine), or the library
# file itself. With --processor the whole processor runs at the benchmark's
# busy settings instead, from each build's talvorine-processor-shim target
# (cmake --build BUILD --target talvorine-processor-shim). The first build is
# the one the others are measured against.
set -euo pipefail
form=avx rate=44100 block=512 channels=2 processor=0
builds=()
while [ $# -gt 0 ]; do
    case "$1" in
        --sse2) form=sse2 ;;
        --rate) rate=$2; shift ;;
        --block) block=$2; shift ;;
        --processor) processor=1 ;;
        --mono) channels=1 ;;
        *) builds+=("$1") ;;
    esac
    shift
done
[ ${#builds[@]} -ge 1 ] || { echo "usage: $0 [--processor [--mono]] [--sse2] [--rate HZ] [--block N] SOURCE_DIR:BUILD_DIR..." >&2; exit 2; }

here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
flags=(-O3 -std=c++17 -ffp-contract=off -fPIC -fvisibility=hidden)
objects=()
for pair in "${builds[@]}"; do
    source=${pair%%:*} build=${pair#*:}
    if [ "$processor" = 1 ]; then
        object=$(find "$build" -name 'talvorine-processor-shim.so' | head -n 1)
        [ -n "$object" ] || { echo "no talvorine-processor-shim.so under $build" >&2; exit 1; }
    else
        library=$build
        [ -f "$library" ] || library=$(find "$build" -name 'lib*_SharedCode.a' | head -n 1)
        [ -n "$library" ] || { echo "no shared-code library under $build" >&2; exit 1; }
        object="$work/filter-${#objects[@]}.so"
        g++ "${flags[@]}" -I"$source" -c "$here/FilterShim.cpp" -o "$work/shim.o"
        # The library's JUCE code needs these; --exclude-libs keeps every
        # build's symbols to itself.
        g++ -shared -o "$object" "$work/shim.o" "$library" -Wl,-Bsymbolic -Wl,--exclude-libs,ALL \
            $(pkg-config --libs freetype2 fontconfig alsa libpng libjpeg 2>/dev/null) -lz -ldl -lpthread
    fi
    echo "build ${#objects[@]}: $pair"
    objects+=("$object")
done
g++ -O2 -std=c++17 "$here/CompareFilters.cpp" -o "$work/compare-filters" -ldl
"$work/compare-filters" "$form" "$rate" "$block" "$channels" "${objects[@]}"
