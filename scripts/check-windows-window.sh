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

# Waits for what it checks, polling, up to a generous deadline: a busy machine can take many
# seconds to start Wine and the program and to paint its window.
now() { date +%s%N | cut -c1-13; }
window_deadline_ms=120000
paint_deadline_ms=60000

# Ends the check with a message when the program has ended, or when the deadline (in ms since
# $started) has passed.
give_up_if() {
    local deadline_ms="$1" ended_message="$2" late_message="$3"
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "$ended_message" >&2
        exit 1
    fi
    if [ $(( $(now) - started )) -ge "$deadline_ms" ]; then
        echo "$late_message" >&2
        exit 1
    fi
}

started="$(now)"
window=
while :; do
    give_up_if "$window_deadline_ms" "The program ended before it showed a window." \
        "No window named Zorvaplex appeared within $((window_deadline_ms / 1000)) s."
    window="$(xdotool search --onlyvisible --name '^Zorvaplex$' 2>/dev/null | head -n 1 || true)"
    [ -n "$window" ] && break
    sleep 0.05
done
echo "Window $window appeared after $(( $(now) - started )) ms"

# The window frames the editor (760x600) with the standalone wrapper's title and option bars.
# It counts as painted once it is that large, is not one flat colour (the spread of the grey
# levels inside it is well above 0), and two pictures in a row show the same pixels, so that the
# picture kept is a finished paint. Under Wine that is the window's first full paint: JUCE 7 on
# Windows hands later repaints to the screen at the display's vertical blank, which Wine's DXGI
# does not report (IDXGIOutput::WaitForVBlank is a stub there), so the values that the editor's
# timer fills in later do not reach the screen.
started="$(now)"
previous=
problem="The window has not been looked at yet."
while :; do
    give_up_if "$paint_deadline_ms" "The program ended before it painted its window." \
        "$problem (waited $((paint_deadline_ms / 1000)) s; last screenshot: $screenshot)"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    import -window root "$screenshot"
    crop="${WIDTH}x${HEIGHT}+${X}+${Y}"
    if [ "$WIDTH" -lt 760 ] || [ "$HEIGHT" -lt 600 ]; then
        problem="The window is smaller than the editor's 760x600 (${WIDTH}x${HEIGHT})."
    else
        spread="$(convert "$screenshot" -crop "$crop" -colorspace Gray -format '%[fx:standard_deviation]' info:)"
        if ! awk -v s="$spread" 'BEGIN { exit !(s > 0.02) }'; then
            problem="The window shows no picture (grey-level spread $spread)."
        else
            pixels="$(convert "$screenshot" -crop "$crop" +repage rgb:- | md5sum)"
            [ "$pixels" = "$previous" ] && break
            previous="$pixels"
            problem="The window's picture was still changing."
        fi
    fi
    sleep 0.05
done

echo "Window $window: ${WIDTH}x${HEIGHT} at ${X},${Y}, painted after $(( $(now) - started )) ms"
echo "Grey-level spread inside the window: $spread"
echo "Screenshot: $screenshot"
convert "$screenshot" -crop "$crop" +repage "${screenshot%.png}-window.png"
