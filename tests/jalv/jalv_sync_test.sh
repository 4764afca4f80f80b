#!/usr/bin/env bash
# Puts the built LV2 and its presets on a private LV2 path and home, then runs
# jalv_sync_test.py with Debian's Python (python3-jack-client, python3-numpy).
#   jalv_sync_test.sh LV2_BUNDLE LV2_PRESET_BUNDLE PLUGIN_URI PRESETS_JSON
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/lv2" "$work/home"
ln -s "$(realpath "$1")" "$(realpath "$2")" "$work/lv2/"
HOME=$work/home /usr/bin/python3 "$(dirname "$0")/jalv_sync_test.py" "$work/lv2" "$3" "$2" "$4"
