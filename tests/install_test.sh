#!/usr/bin/env bash
# What the plug-ins' install puts into a home, tools/uninstall.sh takes out
# again, and nothing else: a home with another plug-in and a preset of the
# user's own in our preset folder is, after install and uninstall, as it was.
#   install_test.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

cached() { sed -n "s|^$1:PATH=||p" "$build/CMakeCache.txt"; }
vst3=$root$(cached TALVORINE_VST3_INSTALL_DIR)
lv2=$root$(cached TALVORINE_LV2_INSTALL_DIR)
mkdir -p "$vst3/presets/Vashel/Talvorine - Flux Crest" "$lv2/SomeoneElse.lv2"
echo "mine" >"$vst3/presets/Vashel/Talvorine - Flux Crest/My Sweep.vstpreset"
echo "theirs" >"$lv2/SomeoneElse.lv2/manifest.ttl"

snapshot() { (cd "$root" && find . -printf '%p %s\n' | sort); }
before=$(snapshot)

DESTDIR=$root cmake --install "$build" --component plugins >/dev/null
for installed in "$vst3/TalvorineFluxCrest.vst3" "$lv2/TalvorineFluxCrest.lv2" "$lv2/TalvorineFluxCrestPresets.lv2" \
    "$vst3/presets/Vashel/Talvorine - Flux Crest/Quarter Gate.vstpreset"; do
    [[ -e $installed ]] || { echo "FAIL: the install left out $installed"; exit 1; }
done

DESTDIR=$root "$here/../tools/uninstall.sh" "$build"
after=$(snapshot)
if [[ $before != "$after" ]]; then
    echo "FAIL: the home differs after install and uninstall:"
    diff <(echo "$before") <(echo "$after") || true
    exit 1
fi

# Without anything of the user's, nothing of ours is left, folders included.
rm -rf "$root"/*
DESTDIR=$root cmake --install "$build" --component plugins >/dev/null
DESTDIR=$root "$here/../tools/uninstall.sh" "$build" >/dev/null
left=$(cd "$root" && find . -mindepth 1 \( -name '*Talvorine*' -o -name Vashel \))
if [[ -n $left ]]; then
    echo "FAIL: left behind: $left"
    exit 1
fi
echo "install and uninstall leave the home as it was"
