#!/usr/bin/env bash
# Cross-builds the Windows deliverables and their host test, then runs the Windows tests under
# Wine inside a virtual X display: the host test loads the Windows Zorvaplex.vst3 and compares it
# with the Linux build's reference rendering, and the standalone program shows its window (the
# screenshot lands in build-windows/). Run the Linux tests first: they save that reference.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="$root/build-windows"
reference="$root/build/tests/host/host-reference.bin"

if [ ! -f "$reference" ]; then
    echo "No Linux reference rendering at $reference; run scripts/test.sh first." >&2
    exit 1
fi

# The Windows build reads the reference from this place by default (ZORVAPLEX_LINUX_HOST_REFERENCE).
"$root/scripts/build-windows.sh" all

# The tests share one Wine prefix, so they run one after the other. xvfb-run picks a free display.
cd "$build_dir"
xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24" \
    ctest --output-on-failure -j 1
