#!/usr/bin/env bash
# The .deb package as a distribution and a studio get it: CPack makes it from
# this build, lintian finds no error in it, and from its unpacked contents
# alone lilv finds the plug-in and its factory presets, JUCE's hosting
# classes load the VST3 and the LV2 and read their presets, and the
# standalone app starts (under a display).
#   package_test.sh BUILD_DIR HOST_TESTS RENDER PLUGIN_URI
set -euo pipefail
build=$1
host_tests=$2
render=$3
uri=$4
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$build" && cpack -G DEB -B "$work/packages" >/dev/null)
package=$(ls "$work"/packages/*.deb)
dpkg-deb -I "$package" | grep -qx " Maintainer: Vashel <support@vashel.example>"
errors=$(lintian --tag-display-limit 0 "$package" 2>/dev/null | grep '^E:' || true)
if [[ -n $errors ]]; then
    echo "FAIL: lintian finds errors:"
    echo "$errors"
    exit 1
fi

root=$work/root
dpkg-deb -x "$package" "$root"
lv2=$root/usr/lib/lv2
bash "$here/lv2_presets_test.sh" "$lv2/TalvorineFluxCrest.lv2" "$lv2/TalvorineFluxCrestPresets.lv2" "$render" "$uri"

TALVORINE_VST3_BUNDLE=$root/usr/lib/vst3/TalvorineFluxCrest.vst3 \
    TALVORINE_VST3_PRESETS="$root/usr/share/vst3/presets/Vashel/Talvorine - Flux Crest" \
    TALVORINE_LV2_BUNDLE=$lv2/TalvorineFluxCrest.lv2 \
    TALVORINE_LV2_PRESETS=$lv2/TalvorineFluxCrestPresets.lv2 \
    "$host_tests" --gtest_filter='PresetLoadingTest.*:Formats/HostLoadingTest.DescribesThePlugIn/*' --gtest_brief=1

# Still running after five seconds: it started and did not fall over.
status=0
HOME=$work/home timeout 5 "$root/usr/bin/talvorine-flux-crest" >/dev/null 2>&1 || status=$?
if [[ $status -ne 124 ]]; then
    echo "FAIL: the standalone app ended with status $status within five seconds"
    exit 1
fi
echo "package $(basename "$package"): lintian clean, plug-ins, presets and app work from the unpacked files"
