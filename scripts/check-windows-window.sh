#!/usr/bin/env bash
# Starts the Windows standalone program under Wine on the current X display, waits for its window,
# saves a screenshot of the display and of the window, checks that the window holds the 760x600
# editor and shows a picture, then ends the program.
# Usage: scripts/check-windows-window.sh Zorvaplex.exe screenshot.png
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
program="$1"
screenshot="$2"
mkdir -p "$(dirname "$screenshot")"

if [ -z "${DISPLAY:-}" ]; then
    echo "No X display: run this under Xvfb (scripts/test-windows.sh does)." >&2
    exit 1
fi

"$root/scripts/wine-run.sh" "$program" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true' EXIT

window=
for _ in $(seq 1 120); do
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "The program ended before it showed a window." >&2
        exit 1
    fi
    window="$(xdotool search --onlyvisible --name '^Zorvaplex$' 2>/dev/null | head -n 1 || true)"
    [ -n "$window" ] && break
    sleep 1
done

if [ -z "$window" ]; then
    echo "No window named Zorvaplex appeared within two minutes." >&2
    exit 1
fi

# Give the window time to paint its content before the picture is taken. Under Wine the picture is
# the window's first full paint: JUCE 7 on Windows hands later repaints to the screen at the
# display's vertical blank, which Wine's DXGI does not report (IDXGIOutput::WaitForVBlank is a stub
# there), so the values that the editor's timer fills in later do not reach the screen.
sleep 3
eval "$(xdotool getwindowgeometry --shell "$window")"
echo "Window $window: ${WIDTH}x${HEIGHT} at ${X},${Y}"
import -window root "$screenshot"
echo "Screenshot: $screenshot"
convert "$screenshot" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "${screenshot%.png}-window.png"

# The window frames the editor (760x600) with the standalone wrapper's title and option bars.
if [ "$WIDTH" -lt 760 ] || [ "$HEIGHT" -lt 600 ]; then
    echo "The window is smaller than the editor's 760x600." >&2
    exit 1
fi

# A painted window is not one flat colour: the spread of the grey levels inside it is well above 0.
spread="$(convert "$screenshot" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" -colorspace Gray -format '%[fx:standard_deviation]' info:)"
echo "Grey-level spread inside the window: $spread"
if ! awk -v s="$spread" 'BEGIN { exit !(s > 0.02) }'; then
    echo "The window shows no picture." >&2
    exit 1
fi

