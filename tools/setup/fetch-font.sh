#!/usr/bin/env bash
# Fetches the Nunito Bold typeface (SIL Open Font License) from the npm
# registry package that carries it, checks the package against a pinned
# hash, and copies the font file to DEST_FILE.
#   tools/setup/fetch-font.sh DEST_FILE
set -euo pipefail

readonly package="@expo-google-fonts/nunito@0.4.2"
readonly tarball="expo-google-fonts-nunito-0.4.2.tgz"
readonly sha512="d4a096a61c3f236ba0a9fb3d8911d40a43d39e898d8063ed17802fa95aaea042b1af410bfa670b34b81e8b1b2c95b69215ebd147afca240137b1cf20d15698d1"
readonly member="package/700Bold/Nunito_700Bold.ttf"

dest=${1:?usage: fetch-font.sh DEST_FILE}
[[ -s $dest ]] && exit 0
command -v npm >/dev/null || { echo "fetch-font: npm not found" >&2; exit 3; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack --silent "$package" >/dev/null)
echo "$sha512  $work/$tarball" | sha512sum --check --quiet -
mkdir -p "$(dirname "$dest")"
tar -xzf "$work/$tarball" -C "$work" "$member"
mv "$work/$member" "$dest"
echo "fetch-font: Nunito Bold from $package into $dest"
