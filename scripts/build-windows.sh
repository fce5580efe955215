#!/usr/bin/env bash
# Cross-builds the Windows deliverables with mingw-w64: the plug-in bundle Zorvaplex.vst3 (module in
# Contents/x86_64-win/) and the standalone program Zorvaplex.exe, in Release, into build-windows/.
#
# Usage: scripts/build-windows.sh [target...]   (default: the two deliverables)
#
# libpng and libjpeg-turbo are built static from the original tarballs of Debian's own source
# packages, fetched once into build-windows/codec-sources/ and installed into
# build-windows/codecs/; zlib comes from Debian's mingw-w64 package.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="$root/build-windows"
sources_dir="$build_dir/codec-sources"
prefix="$build_dir/codecs"
toolchain="$root/cmake/WindowsCrossToolchain.cmake"

"$root/scripts/install-dependencies.sh" windows

# Writes a deb-src list for the Debian release this machine runs, from the archives its own apt
# sources already name, so that the source packages come from the same place as the binaries.
write_source_list() {
    local codename
    codename="$(. /etc/os-release && echo "$VERSION_CODENAME")"
    {
        if [ -f /etc/apt/sources.list ]; then
            awk -v suite="$codename" '$1 == "deb" && $0 ~ (" " suite " ") { $1 = "deb-src"; print }' \
                /etc/apt/sources.list
        fi
        for file in /etc/apt/sources.list.d/*.sources; do
            [ -f "$file" ] || continue
            # One deb822 stanza per paragraph; keep those whose Suites hold the release itself.
            awk -v suite="$codename" '
                BEGIN { RS = ""; FS = "\n" }
                {
                    uris = ""; suites = ""; components = ""; signed = ""; deb = 0
                    for (i = 1; i <= NF; ++i) {
                        if ($i ~ /^Types:/ && $i ~ /[[:space:]]deb([[:space:]]|$)/) deb = 1
                        else if ($i ~ /^URIs:/) { uris = $i; sub(/^URIs:[[:space:]]*/, "", uris) }
                        else if ($i ~ /^Suites:/) { suites = $i; sub(/^Suites:[[:space:]]*/, "", suites) }
                        else if ($i ~ /^Components:/) { components = $i; sub(/^Components:[[:space:]]*/, "", components) }
                        else if ($i ~ /^Signed-By:/) { signed = $i; sub(/^Signed-By:[[:space:]]*/, "", signed) }
                    }
                    if (! deb || (" " suites " ") !~ (" " suite " ")) next
                    n = split(uris, list, /[[:space:]]+/)
                    for (j = 1; j <= n; ++j)
                        printf "deb-src %s%s %s %s\n", (signed == "" ? "" : "[signed-by=" signed "] "), list[j], suite, components
                }' "$file"
        done
    }
}

# Fetches the source package's files into the cache unless its original tarball is there already.
fetch_source() {
    local package="$1" pattern="$2"
    if compgen -G "$sources_dir/$pattern" >/dev/null; then
        return
    fi

    local apt_dir="$sources_dir/apt"
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
    write_source_list >"$apt_dir/sources.list"
    if [ ! -s "$apt_dir/sources.list" ]; then
        echo "No Debian archive for this release in the apt sources; cannot fetch $package." >&2
        exit 1
    fi

    # A private list and cache folder: the machine's own apt state is left as it is.
    local apt_options=(
        -o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=/nonexistent"
        -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
        -o "APT::Sandbox::User=root")
    if [ ! -e "$apt_dir/updated" ]; then
        apt-get "${apt_options[@]}" update
        touch "$apt_dir/updated"
    fi
    (cd "$sources_dir" && apt-get "${apt_options[@]}" source --download-only "$package")
}

# Unpacks an original tarball, builds only its static library with the cross toolchain and copies
# the library and the named headers (from the source, else from the build folder) into the prefix.
# Usage: build_codec tarball-pattern target library "header..." [cmake option...]
build_codec() {
    local pattern="$1" target="$2" library="$3" headers="$4"
    shift 4
    if [ -e "$prefix/lib/$library" ]; then
        return
    fi

    local tarball
    tarball="$(compgen -G "$sources_dir/$pattern" | head -n 1)"
    local work="$build_dir/codec-build/$(basename "$tarball")"
    rm -rf "$work"
    mkdir -p "$work/source" "$prefix/lib" "$prefix/include"
    tar -xf "$tarball" -C "$work/source" --strip-components=1

    cmake -S "$work/source" -B "$work/build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$work/unused-install" "$@"
    cmake --build "$work/build" --target "$target"

    local header
    for header in $headers; do
        if [ -f "$work/source/$header" ]; then
            cp "$work/source/$header" "$prefix/include/"
        else
            cp "$work/build/$header" "$prefix/include/"
        fi
    done
    cp "$work/build/$library" "$prefix/lib/$library"
}

mkdir -p "$sources_dir" "$prefix"

fetch_source libpng1.6 'libpng1.6_*.orig.tar.*'
fetch_source libjpeg-turbo 'libjpeg-turbo_*.orig.tar.*'

build_codec 'libpng1.6_*.orig.tar.*' png_static libpng16.a "png.h pngconf.h pnglibconf.h" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF

# JUCE's JPEG loader also reads libjpeg's internal header jpegint.h.
build_codec 'libjpeg-turbo_*.orig.tar.*' jpeg-static libjpeg.a \
    "jpeglib.h jerror.h jmorecfg.h jpegint.h jconfig.h" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF

cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DZORVAPLEX_WINDOWS_PREFIX="$prefix"

if [ $# -eq 0 ]; then
    set -- Zorvaplex_VST3 Zorvaplex_Standalone
fi
cmake --build "$build_dir" --target "$@"

artefacts="$build_dir/processor/Zorvaplex_artefacts/Release"
echo "Windows plug-in: $artefacts/VST3/Zorvaplex.vst3"
echo "Windows program: $artefacts/Standalone/Zorvaplex.exe"
