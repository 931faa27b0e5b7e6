#!/usr/bin/env bash
# Runs an X11 test program on a private X server with a window manager, so that frames,
# placement and window-manager hints are real. Exits 77 (skipped) when Xvfb, openbox or the
# X property tools are missing.
# Usage: run_x11_test.sh <test program> [arguments...]
set -euo pipefail

program=${1:?test program}
shift
skip=77
for tool in Xvfb openbox xprop xwininfo; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "skipped: needs $tool (packages xvfb, openbox, x11-utils)"
        exit $skip
    fi
done

# The project's one Xvfb launcher starts the server and the window manager, and stops both.
launcher="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)/scripts/lib/xvfb.sh"
exec bash "$launcher" --wm --size 1024x768x24 -- \
    env QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 timeout 120 "$program" "$@"
