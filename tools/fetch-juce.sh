#!/usr/bin/env bash
# Fetches JUCE from Debian's `juce` source package of the trixie suite and
# unpacks it with Debian's patches applied.
#
#   tools/fetch-juce.sh DEST_DIR
#
# The deb-src line reuses the Debian mirror that this machine's apt already
# uses, under a private apt configuration: the system's apt setup is never
# changed. apt checks the downloaded files against the suite's signed index.
# Exits 3 when the machine has no Debian mirror or no Debian tooling, so that
# the caller can fall back to upstream JUCE.
set -euo pipefail

readonly wanted_version="8.0.6+ds-2"
readonly suite="trixie"
readonly keyring="/usr/share/keyrings/debian-archive-keyring.gpg"

dest=${1:?usage: fetch-juce.sh DEST_DIR}

for tool in apt-get apt-cache dpkg-source; do
    command -v "$tool" >/dev/null || { echo "fetch-juce: $tool not found" >&2; exit 3; }
done
[[ -r $keyring ]] || { echo "fetch-juce: no Debian archive keyring" >&2; exit 3; }

if [[ -f $dest/.complete ]]; then
    echo "fetch-juce: using $(cat "$dest/.complete") in $dest"
    exit 0
fi

debian_mirror() {
    # One-line sources: "deb [opts] URI suite components"; deb822: "URIs: URI ...".
    local files=(/etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources)
    local f
    for f in "${files[@]}"; do
        [[ -r $f ]] || continue
        sed -n -E \
            -e 's/^[[:space:]]*deb[[:space:]]+(\[[^]]*\][[:space:]]+)?([a-z]+:[^[:space:]]+)[[:space:]].*/\2/p' \
            -e 's/^[[:space:]]*URIs:[[:space:]]*//p' "$f" | tr ' ' '\n'
    done | grep -E '^(https?|file|mirror):' | grep -E '/debian/?$' | grep -v -- '-security' | head -n 1
}

mirror=$(debian_mirror || true)
if [[ -z $mirror ]]; then
    echo "fetch-juce: this machine's apt uses no Debian mirror" >&2
    exit 3
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work"/lists/partial "$work"/cache/archives/partial "$work"/parts "$work"/prefs "$work"/src
echo "deb-src [signed-by=$keyring] $mirror $suite main" > "$work/sources.list"

apt_opts=(
    -o "Dir::Etc::SourceList=$work/sources.list"
    -o "Dir::Etc::SourceParts=$work/parts"
    -o "Dir::Etc::Preferences=$work/prefs"
    -o "Dir::Etc::PreferencesParts=$work/prefs"
    -o "Dir::State::Lists=$work/lists"
    -o "Dir::Cache=$work/cache"
    # Our temporary folder is private to this user; as root, apt would
    # otherwise try to read it as the unprivileged _apt user.
    -o "APT::Sandbox::User=root"
)

echo "fetch-juce: reading the $suite source index from the machine's Debian mirror"
apt-get "${apt_opts[@]}" -q update >/dev/null

available=$(apt-cache "${apt_opts[@]}" showsrc juce | sed -n 's/^Version: //p' | sort -V -r)
version=$wanted_version
if ! grep -qxF "$wanted_version" <<<"$available"; then
    version=$(grep -E '^8\.0\.' <<<"$available" | head -n 1 || true)
    [[ -n $version ]] || { echo "fetch-juce: no JUCE 8.0.x in $suite (found: $available)" >&2; exit 1; }
    echo "fetch-juce: WARNING: juce $wanted_version is no longer in $suite; using juce $version instead"
fi

(cd "$work/src" && apt-get "${apt_opts[@]}" -q source --download-only "juce=$version" >/dev/null)
rm -rf "$dest"
mkdir -p "$(dirname "$dest")"
dpkg-source -x "$work"/src/juce_*.dsc "$dest" >/dev/null
echo "juce $version" > "$dest/.complete"
echo "fetch-juce: unpacked juce $version (Debian patches applied) into $dest"
