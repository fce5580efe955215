#!/usr/bin/env bash
# Configures and builds everything (plug-in, standalone program, tests, benchmarks) in Release.
# Usage: scripts/build.sh [build-directory]   (default: build)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="${1:-$root/build}"

cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build_dir"
