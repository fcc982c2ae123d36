#!/usr/bin/env bash
# Runs PROGRAM in a private X server (Xvfb), under a window manager when openbox is installed,
# so that its windows get their keys through a window system as on a desktop.
# Usage: with_x_server.sh PROGRAM [ARGS...]     or     with_x_server.sh --missing WHAT
# What cannot be had (no Xvfb, a server that does not start, a program not built for want of
# WHAT) fails the test under CI (CI=true) and skips it (exit 77) elsewhere.
set -u

unavailable() {
    echo "with_x_server: $1" >&2
    if [[ ${CI:-} == true ]]; then
        exit 1
    fi
    echo "with_x_server: skipped (outside CI; scripts/setup.sh installs what it needs)" >&2
    exit 77
}

if [[ ${1:-} == --missing ]]; then
    unavailable "the test program was not built: $2 was not found"
fi
command -v Xvfb >/dev/null || unavailable "Xvfb is not installed"

work=$(mktemp -d)
xpid="" wpid=""
cleanup() {
    [[ -n $wpid ]] && kill "$wpid" 2>/dev/null
    [[ -n $xpid ]] && kill "$xpid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# Xvfb takes a free display itself and writes its number once it accepts clients; the fifo
# makes that a wait on the server, bounded for a loaded machine.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xpid=$!
if ! read -r -t 30 display <"$work/display" || [[ -z $display ]]; then
    cat "$work/xvfb.log" >&2
    unavailable "Xvfb did not start"
fi
export DISPLAY=:$display

if command -v openbox >/dev/null; then
    mkfifo "$work/wm"
    openbox --sm-disable --startup "sh -c 'echo up >$work/wm'" >"$work/wm.log" 2>&1 &
    wpid=$!
    if ! read -r -t 30 _ <"$work/wm"; then
        cat "$work/wm.log" >&2
        unavailable "openbox did not start"
    fi
fi

QT_QPA_PLATFORM=xcb "$@"
status=$?
exit "$status"
