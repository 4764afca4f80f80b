#!/usr/bin/env bash
# Removes what tools/install.sh installed, and nothing else: the VST3 and LV2
# bundles, the LV2 preset bundle and the factory .vstpreset files. Presets of
# your own in the same folder and other plug-ins stay; the folders the
# install made go only when nothing else is left in them.
#   tools/uninstall.sh [BUILD_DIR]
# The folders are the build's (BUILD_DIR/CMakeCache.txt, BUILD_DIR being
# build by default), or ~/.vst3 and ~/.lv2 without a build. DESTDIR, as
# `cmake --install` takes it, prefixes them.
set -euo pipefail
build_dir=$(realpath -m "${1:-build}")
cd "$(dirname "$0")/.."

cached() {
    sed -n "s|^$1:PATH=||p" "$build_dir/CMakeCache.txt" 2>/dev/null || true
}
vst3_dir=$(cached TALVORINE_VST3_INSTALL_DIR)
lv2_dir=$(cached TALVORINE_LV2_INSTALL_DIR)
vst3_dir=${DESTDIR:-}${vst3_dir:-$HOME/.vst3}
lv2_dir=${DESTDIR:-}${lv2_dir:-$HOME/.lv2}
preset_dir="$vst3_dir/presets/Vashel/Talvorine - Flux Crest"

removed=0
remove() {
    if [[ -e $1 || -L $1 ]]; then
        rm -rf -- "$1"
        echo "uninstall: removed $1"
        removed=$((removed + 1))
    fi
}

remove "$vst3_dir/TalvorineFluxCrest.vst3"
remove "$lv2_dir/TalvorineFluxCrest.lv2"
remove "$lv2_dir/TalvorineFluxCrestPresets.lv2"
# The factory presets by their names, from the source they are built from.
while IFS= read -r name; do
    remove "$preset_dir/$name.vstpreset"
done < <(python3 -c 'import json, sys
for p in json.load(open(sys.argv[1]))["presets"]: print(p["name"])' presets/factory-presets.json)
for folder in "$preset_dir" "$vst3_dir/presets/Vashel"; do
    rmdir -- "$folder" 2>/dev/null || true
done
echo "uninstall: removed $removed items"
