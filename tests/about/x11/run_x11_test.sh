#!/usr/bin/env bash
# Runs an X11 test program on a private X server with a window manager, so that frames,
# placement and window-manager hints are real. Exits 77 (skipped) when Xvfb, openbox or the
# X property tools are missing.
# Usage: run_x11_test.sh <test program> [arguments...]
set -euo pipefail

program=${1:?test program}
shift
skip=77
for tool in Xvfb openbox xprop xwininfo xdotool; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "skipped: needs $tool (packages xvfb, openbox, x11-utils, xdotool)"
        exit $skip
    fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/zunk-x11.XXXXXX")
server_pid=
wm_pid=
cleanup() {
    local status=$?
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

# The server picks a free display number and writes it to the pipe.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
server_pid=$!
read -r -t 20 number <"$work/display" || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=:$number

HOME=$work openbox >"$work/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done

export QT_QPA_PLATFORM=xcb
export LC_ALL=C.UTF-8
timeout 120 "$program" "$@"
