#!/usr/bin/env bash
# Gives Audacity 3.2 a private home whose configuration loads mod-script-pipe,
# and puts the built LV2 and its presets on LV2_PATH; then audacity_test.py
# (Debian's Python with python3-numpy) drives Audacity through the pipe.
#   audacity_test.sh LV2_BUNDLE LV2_PRESET_BUNDLE TALVORINE_RENDER PLUGIN_URI
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/lv2" "$work/home/.audacity-data" "$work/home/projects"
# Absolute entries only: Audacity 3.2.4 crashes on a relative one.
ln -s "$(realpath "$1")" "$(realpath "$2")" "$work/lv2/"

module=/usr/lib/audacity/modules/mod-script-pipe.so
if [[ ! -f $module ]]; then
    echo "FAIL  no $module: install Debian's audacity (tools/setup/setup.sh)"
    exit 1
fi

# An existing ~/.audacity-data wins over the XDG folders. Audacity resets a
# module to "new" (not loaded) unless its path and modification time match;
# the time is local, as Audacity's FormatISOCombined writes it. Without the
# version, Audacity takes the file for an older one's and brings back the
# welcome dialog. Unsaved projects left in a shared temporary folder would
# bring up the crash recovery dialog. WAV_10000=6: WAV exports as 32-bit
# float.
cat > "$work/home/.audacity-data/audacity.cfg" <<EOF
[Version]
Major=3
Minor=2
Micro=4
[GUI]
ShowSplashScreen=0
[Module]
mod-script-pipe=1
[ModulePath]
mod-script-pipe=$module
[ModuleDateTime]
mod-script-pipe=$(date -r "$module" +%Y-%m-%dT%H:%M:%S)
[Directories]
TempDir=$work/home/projects
[SamplingRate]
DefaultProjectSampleRate=48000
[FileFormats/ExportFormat_SF1_Type]
WAV_10000=6
EOF

HOME=$work/home LV2_PATH=$work/lv2 /usr/bin/python3 "$(dirname "$0")/audacity_test.py" "$work" "$3" "$4"
