#!/usr/bin/env bash
# Cross-builds the Windows deliverables with mingw-w64: the plug-in bundle Zorvaplex.vst3 (module in
# Contents/x86_64-win/) and the standalone program Zorvaplex.exe, in Release, into build-windows/.
#
# Usage: scripts/build-windows.sh [target...]   (default: the two deliverables)
#
# libpng and libjpeg-turbo are built static from the original tarballs of Debian's own source
# packages of the running release (scripts/fetch-codec-sources.sh), fetched once into
# build-windows/codec-sources/ and installed into build-windows/codecs/; zlib comes from Debian's
# mingw-w64 package.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="$root/build-windows"
sources_dir="$build_dir/codec-sources"
prefix="$build_dir/codecs"
toolchain="$root/cmake/WindowsCrossToolchain.cmake"

"$root/scripts/install-dependencies.sh" windows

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

"$root/scripts/fetch-codec-sources.sh" "$sources_dir" libpng1.6 libjpeg-turbo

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
