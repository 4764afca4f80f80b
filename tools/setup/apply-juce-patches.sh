#!/usr/bin/env bash
# Applies our fixes to JUCE (tools/setup/juce-patches, in the order of its `series`
# file) to the JUCE tree in DIR; a patch already applied is left alone. With
# --missing, applies nothing and prints the name of every patch DIR lacks.
#   tools/setup/apply-juce-patches.sh [--missing] DIR
set -euo pipefail
list_missing=false
if [[ ${1:-} == --missing ]]; then
    list_missing=true
    shift
fi
dir=${1:?usage: apply-juce-patches.sh [--missing] DIR}
patches=$(cd "$(dirname "$0")" && pwd)/juce-patches

# A patch counts as applied when it would apply in reverse.
applied() {
    patch -d "$dir" -p1 -R --dry-run --batch --force --quiet <"$patches/$1" >/dev/null 2>&1
}

while read -r name; do
    [[ -z $name || $name == \#* ]] && continue
    applied "$name" && continue
    if $list_missing; then
        echo "$name"
        continue
    fi
    patch -d "$dir" -p1 --batch --forward --quiet <"$patches/$name"
    echo "apply-juce-patches: applied $name"
done <"$patches/series"
