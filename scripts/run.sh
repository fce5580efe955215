#!/usr/bin/env bash
# Installs what is missing, builds both deliverables, installs the VST3 into ~/.vst3 and starts
# the standalone program.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="$root/build"

"$root/scripts/install-dependencies.sh"
"$root/scripts/build.sh" "$build_dir"

artefacts="$build_dir/processor/Zorvaplex_artefacts/Release"
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Zorvaplex.vst3"
cp -R "$artefacts/VST3/Zorvaplex.vst3" "$HOME/.vst3/"
echo "Installed the plug-in: $HOME/.vst3/Zorvaplex.vst3"
if [ "$(id -u)" -eq 0 ]; then
    echo "That is root's own plug-in folder; a DAW run by another user looks in that user's ~/.vst3/."
    echo "To install it for a user, run scripts/run.sh as that user."
fi

program="$artefacts/Standalone/Zorvaplex"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display is available, so the standalone program is not started."
    echo "The built program is: $program"
    exit 0
fi

echo "Starting $program"
exec "$program"
