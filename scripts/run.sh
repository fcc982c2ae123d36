#!/usr/bin/env bash
# Sets the machine up, builds Vok and starts the editor on a bundled example table.
# Usage: scripts/run.sh [FILE]   (default: examples/resistors.vok)
# Without a display (no DISPLAY or WAYLAND_DISPLAY) it renders the editor window offscreen to
# build/default/vok-editor.png instead and says so.
set -euo pipefail
cd "$(dirname "$0")/.."
file=${1:-examples/resistors.vok}
scripts/setup.sh
cmake --preset default > /dev/null
cmake --build --preset default -j "$(nproc)" --target vok_host
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    out=build/default/vok-editor.png
    QT_QPA_PLATFORM=offscreen build/default/bin/vok --screenshot "$out" "$file" 2> /dev/null
    echo "No display: the editor window on $file was rendered to $out"
    exit 0
fi
exec build/default/bin/vok "$file"
