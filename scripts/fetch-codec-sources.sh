#!/usr/bin/env bash
# Downloads Debian source packages (the .dsc, the original tarball and Debian's changes) of the
# Debian release this machine runs into a folder, unless the package's original tarball is there
# already. Used by scripts/build-windows.sh for the codec libraries.
#
# Usage: scripts/fetch-codec-sources.sh folder package...
#
# The archives are the ones apt is set up with, in whatever form apt reads them (one-line .list
# entries or deb822 .sources files, disabled entries left out), taken as deb-src entries. An
# entry counts when its Release file names the running release (its code name, or the code name
# followed by -security or -updates), whatever the suite is called in the sources: "bookworm",
# "oldstable", "stable-updates" and so on. An -updates suite also brings in the release's own
# suite from the same archive, where Debian serves both. A source package is taken from the
# release itself, else from its security or updates suite. The Release files are checked with the
# keys of apt's trusted keyrings, where debian-archive-keyring puts Debian's.
#
# apt works on a private list of entries, index folder and cache inside the folder; the machine's
# own apt state is left as it is. APT_CONFIG is honoured as usual, so another set of sources can
# be tried without touching /etc/apt.
set -euo pipefail

if [ $# -lt 2 ]; then
    echo "Usage: $0 folder package..." >&2
    exit 2
fi

sources_dir="$1"
shift

missing=()
for package in "$@"; do
    if ! compgen -G "$sources_dir/${package}_*.orig.tar.*" >/dev/null; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
if [ -z "$codename" ]; then
    echo "/etc/os-release names no release code name; cannot tell which Debian sources to fetch." >&2
    exit 1
fi

apt_dir="$sources_dir/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"

# Every binary entry apt is set up with, one "site suite component" line per component. The suite
# is as written in the sources; what it stands for is only known from its Release file.
binary_entries="$(apt-get indextargets --no-release-info --format '$(SITE) $(RELEASE) $(COMPONENT)' \
                      'Created-By: Packages' | sort -u)"

# The deb-src entries worth asking about: suites that may be this release under any of its names,
# and for an -updates suite also the suite it updates. Components of one suite share a line.
write_source_list() {
    awk -v codename="$codename" '
        function candidate(suite,    base) {
            base = suite
            sub(/-(updates|security)$/, "", base)
            return base == codename || base == "stable" || base == "oldstable" || base == "oldoldstable"
        }
        function add(site, suite, component,    key) {
            key = site " " suite
            if (! (key in components)) { order[++count] = key; components[key] = component }
            else if ((" " components[key] " ") !~ (" " component " ")) components[key] = components[key] " " component
        }
        NF == 3 && candidate($2) {
            add($1, $2, $3)
            if ($2 ~ /-updates$/) { base = $2; sub(/-updates$/, "", base); add($1, base, $3) }
        }
        END { for (i = 1; i <= count; ++i) print "deb-src " order[i] " " components[order[i]] }
    ' <<<"$binary_entries"
}

write_source_list >"$apt_dir/sources.list"

if [ ! -s "$apt_dir/sources.list" ]; then
    echo "The apt sources name no Debian suite that could be $codename, so there is nowhere to" >&2
    echo "fetch ${missing[*]} from. Add the release's own suite to the apt sources, for example" >&2
    echo "the line \"deb http://<a Debian mirror>/debian $codename main\" to /etc/apt/sources.list," >&2
    echo "and run this again." >&2
    exit 1
fi

# A private list, index folder and cache: the machine's own apt state is left as it is.
apt_options=(
    -o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=/nonexistent"
    -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
    -o "APT::Sandbox::User=root")

# An entry that fails (a suite that an archive does not have, a mirror that is down) does not
# stop the others: what is missing in the end is reported below.
echo "Fetching the source indexes of:"
sed 's/^deb-src /    /' "$apt_dir/sources.list"
apt-get "${apt_options[@]}" update || true

# What each suite turned out to be, from its Release file: "codename suite-as-written site".
resolved="$(apt-get "${apt_options[@]}" indextargets --format '$(CODENAME) $(RELEASE) $(SITE)' \
                'Created-By: Sources' 2>/dev/null | sort -u)"

for package in "${missing[@]}"; do
    fetched=no
    for release in "$codename" "$codename-security" "$codename-updates"; do
        if ! awk -v release="$release" '$1 == release { found = 1 } END { exit ! found }' <<<"$resolved"; then
            continue
        fi
        # "package/release" makes apt take the source from an entry whose Release file names
        # that code name (or suite), whatever the entry calls it.
        if (cd "$sources_dir" && apt-get "${apt_options[@]}" source --download-only "$package/$release"); then
            fetched=yes
            break
        fi
    done

    if [ "$fetched" = no ]; then
        {
            echo "No Debian $codename suite in the apt sources holds the source of $package."
            if [ -n "$resolved" ]; then
                echo "The suites that answered are (code name, suite as written, archive):"
                sed 's/^/    /' <<<"$resolved"
            else
                echo "None of the suites tried answered:"
                sed 's/^deb-src /    /' "$apt_dir/sources.list"
            fi
            echo "Add the release's own suite \"$codename\" to the apt sources: in a one-line list, for"
            echo "example /etc/apt/sources.list, the line \"deb http://<a Debian mirror>/debian $codename main\";"
            echo "in a deb822 .sources file, \"$codename\" on the Suites: line of the Debian entry."
            echo "Then run this again."
        } >&2
        exit 1
    fi
done
