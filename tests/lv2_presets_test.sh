#!/usr/bin/env bash
# An LV2 host's own tool (lv2info, from lilv) lists every factory preset for
# the plug-in when the plug-in and the preset bundle are on the LV2 path.
#   lv2_presets_test.sh PLUGIN_BUNDLE PRESET_BUNDLE TALVORINE_RENDER PLUGIN_URI
set -u
plugin_bundle=$1
preset_bundle=$2
render=$3
uri=$4

# lilv takes absolute folders only.
folder_of() { (cd "$(dirname "$1")" && pwd); }
export LV2_PATH="$(folder_of "$plugin_bundle"):$(folder_of "$preset_bundle")"
if ! info=$(lv2info "$uri" 2>&1); then
    echo "FAIL: lv2info does not find $uri"
    exit 1
fi
listed=$(sed -n '/^\tPresets:/,/^$/p' <<<"$info")

failures=0
count=0
while IFS= read -r name; do
    count=$((count + 1))
    if ! grep -qxF -- "$name" <<<"$(sed 's/^[[:space:]]*//' <<<"$listed")"; then
        echo "FAIL: lv2info does not list the preset '$name'"
        failures=$((failures + 1))
    fi
done < <("$render" --list-presets | cut -c1-20 | sed 's/[[:space:]]*$//')

# Nothing else: no preset without a name, none twice.
names=$(sed -e '1d' -e '/^$/d' -e 's/^[[:space:]]*//' <<<"$listed")
if [[ $(wc -l <<<"$names") -ne $count ]]; then
    echo "FAIL: lv2info lists $(wc -l <<<"$names") presets, the renderer $count:"
    sed 's/^/    "/; s/$/"/' <<<"$names"
    failures=$((failures + 1))
fi
if [[ $count -lt 12 ]]; then
    echo "FAIL: the renderer lists only $count presets"
    failures=$((failures + 1))
fi
if [[ $failures -ne 0 ]]; then
    exit 1
fi
echo "lv2info lists all $count presets"
