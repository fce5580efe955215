#!/usr/bin/env bash
# Installs the Debian 12 packages that building and testing Zorvaplex needs, skipping the ones
# that are already there. Run as the user who builds: the installing goes through sudo (as root,
# directly).
#
# Usage: scripts/install-dependencies.sh [windows]
#   With "windows": the packages for cross-building the Windows deliverables and testing them
#   under Wine instead of the Linux build's.
set -euo pipefail

if [ "${1:-}" = windows ]; then
    packages=(
        cmake ninja-build juce-modules-source googletest libhwy-dev
        g++-mingw-w64-x86-64-posix libz-mingw-w64-dev binutils-mingw-w64-x86-64
        xz-utils
        wine wine64 xvfb xauth xdotool imagemagick
    )
else
    packages=(
        g++ cmake ninja-build pkg-config
        juce-modules-source
        libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev libfreetype-dev
        libasound2-dev libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev libgl-dev
        libhwy-dev
        libsleef-dev libxsimd-dev
        libgtest-dev libbenchmark-dev
        qemu-user
        xvfb xauth imagemagick xdotool
    )
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "All build dependencies are installed."
    exit 0
fi

echo "Installing: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
        echo "Installing packages needs root, and sudo is not installed. As root, run:" >&2
        echo "    apt-get install ${missing[*]}" >&2
        exit 1
    fi
    sudo=(sudo)
fi
"${sudo[@]}" apt-get update
# Through env, because sudo does not pass the caller's environment on.
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
