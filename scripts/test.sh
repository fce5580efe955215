#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test through CTest: the Linux build's
# tests, then the Windows build's under Wine (scripts/test-windows.sh).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="$root/build"

"$root/scripts/install-dependencies.sh"
"$root/scripts/build.sh" "$build_dir"

(cd "$build_dir" && ctest --output-on-failure -j "$(nproc)")

"$root/scripts/test-windows.sh"
