#!/usr/bin/env bash
# Fetches what the build needs beyond the system's packages into the
# dependency cache, so that configuring and building need no network:
# JUCE 8.0.6 (Debian's source package with Debian's patches and ours, or the
# upstream tag where the machine has no Debian mirror) and the Nunito Bold
# font. Run by tools/setup/setup.sh; nothing is fetched again that is already there.
#   tools/setup/fetch-deps.sh [DEPS_DIR]   (default: ~/.cache/vashel-talvorine, the
#                                     build's TALVORINE_DEPS_DIR)
set -euo pipefail

deps=$(realpath -m "${1:-${XDG_CACHE_HOME:-$HOME/.cache}/vashel-talvorine}")
cd "$(dirname "$0")/../.."
readonly upstream_tag=8.0.6

status=0
tools/setup/fetch-juce.sh "$deps/juce-debian" || status=$?
if [[ $status -eq 3 ]]; then
    upstream=$deps/juce-upstream-$upstream_tag
    if [[ ! -f $upstream/CMakeLists.txt ]]; then
        echo "fetch-deps: no Debian mirror; fetching upstream JUCE $upstream_tag"
        rm -rf "$upstream"
        git clone --quiet --depth 1 --branch "$upstream_tag" https://github.com/juce-framework/JUCE.git "$upstream"
    fi
    tools/setup/apply-juce-patches.sh "$upstream"
elif [[ $status -ne 0 ]]; then
    exit "$status"
fi

# Without the font the build still succeeds, with the default typeface in the
# info panel; configure says so.
tools/setup/fetch-font.sh "$deps/fonts/Nunito_700Bold.ttf" || echo "fetch-deps: WARNING: Nunito Bold could not be fetched"
