#!/usr/bin/env bash
# Fetches JUCE from Debian's `juce` source package of the trixie suite,
# unpacks it with Debian's patches applied, then applies ours from
# tools/setup/juce-patches (in the order of its `series` file).
#
#   tools/setup/fetch-juce.sh DEST_DIR
#
# The downloaded source package stays in DEST_DIR.download, so that a change
# to our patches unpacks and patches a fresh tree without the network.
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
downloads=$dest.download
patches=$(cd "$(dirname "$0")" && pwd)/juce-patches

for tool in apt-get apt-cache dpkg-source patch; do
    command -v "$tool" >/dev/null || { echo "fetch-juce: $tool not found" >&2; exit 3; }
done
[[ -r $keyring ]] || { echo "fetch-juce: no Debian archive keyring" >&2; exit 3; }

# What the finished tree holds: the Debian version, then each of our patches
# with its checksum, so that a changed patch makes a fresh tree (the build's
# configure step reads the same stamp, cmake/TalvorineJuce.cmake).
our_patches() {
    local name
    while read -r name; do
        [[ -z $name || $name == \#* ]] && continue
        echo "patch $name $(sha256sum <"$patches/$name" | cut -d' ' -f1)"
    done <"$patches/series"
}

unpack() {
    local version=$1
    rm -rf "$dest"
    mkdir -p "$(dirname "$dest")"
    dpkg-source -x "$downloads"/juce_*.dsc "$dest" >/dev/null
    bash "$(dirname "$0")/apply-juce-patches.sh" "$dest"
    { echo "juce $version"; our_patches; } >"$dest/.complete"
    echo "fetch-juce: unpacked juce $version (Debian's patches and ours applied) into $dest"
}

if [[ -f $downloads/version ]]; then
    downloaded=$(cat "$downloads/version")
    if [[ -f $dest/.complete && $(cat "$dest/.complete") == "$(echo "juce $downloaded"; our_patches)" ]]; then
        echo "fetch-juce: using juce $downloaded in $dest"
        exit 0
    fi
    unpack "$downloaded"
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
rm -rf "$downloads"
mkdir -p "$downloads"
cp "$work"/src/juce_* "$downloads"/
echo "$version" >"$downloads/version"
unpack "$version"
