#!/usr/bin/env bash
# Runs a Windows program under Wine in the project's own Wine prefix (build-windows/wine-prefix
# unless WINEPREFIX is set), without asking for Wine's Mono or Gecko add-ons, and passes on the
# program's exit code.
# Usage: scripts/wine-run.sh program.exe [argument...]
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
export WINEPREFIX="${WINEPREFIX:-$root/build-windows/wine-prefix}"
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEARCH=win64

if [ ! -e "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    wineboot --init >/dev/null 2>&1
    wineserver --wait
fi

exec wine "$@"
