#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test through CTest.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="$root/build"

"$root/scripts/install-dependencies.sh"
"$root/scripts/build.sh" "$build_dir"

cd "$build_dir"
ctest --output-on-failure -j "$(nproc)"
