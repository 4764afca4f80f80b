#!/usr/bin/env bash
# Applies our fixes to JUCE (tools/juce-patches, in the order of its `series`
# file) to the JUCE tree in DIR; a patch already applied is left alone.
#   tools/apply-juce-patches.sh DIR
set -euo pipefail
dir=${1:?usage: apply-juce-patches.sh DIR}
patches=$(cd "$(dirname "$0")" && pwd)/juce-patches

while read -r name; do
    [[ -z $name || $name == \#* ]] && continue
    if patch -d "$dir" -p1 -R --dry-run --batch --force --quiet <"$patches/$name" >/dev/null 2>&1; then
        continue
    fi
    patch -d "$dir" -p1 --batch --forward --quiet <"$patches/$name"
    echo "apply-juce-patches: applied $name"
done <"$patches/series"
