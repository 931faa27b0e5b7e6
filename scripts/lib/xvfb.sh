#!/usr/bin/env bash
# A private X display on Xvfb, optionally with a window manager (openbox), for the benchmarks and
# the tests that need a real X server. Xvfb picks a free display number itself and writes it
# once it accepts clients, so two runs never race for a number. -noreset keeps it from
# restarting (and refusing connections) each time its last client goes.
#
# Sourced (bash):  zunk_xvfb_start <work folder> [--wm] [--size WxHxD]  sets ZUNK_XVFB_DISPLAY
#                  (":N"); zunk_xvfb_stop_all ends every display started so (call it on EXIT).
# Run as a command:  xvfb.sh [--wm] [--size WxHxD] --serve
#                  prints the display (":N") on stdout once it is ready, then keeps it until it
#                  is sent TERM or its stdin closes; for programs in other languages.
#                  xvfb.sh [--wm] [--size WxHxD] -- COMMAND [ARGS...]
#                  runs the command with DISPLAY set and exits with its status.
# Either way it fails (status 1, the reason on stderr) when Xvfb or the window manager does not
# come up within 20 s; zunk_xvfb_missing_tools names what is not installed.
# shellcheck shell=bash

ZUNK_XVFB_PIDS=()
ZUNK_XVFB_DISPLAY=

# zunk_xvfb_missing_tools [--wm]: prints the tools the launcher needs that are not installed.
zunk_xvfb_missing_tools() {
    local tools=(Xvfb) tool
    [ "${1:-}" = --wm ] && tools+=(openbox xprop)
    for tool in "${tools[@]}"; do
        command -v "$tool" >/dev/null 2>&1 || echo "$tool"
    done
    return 0
}

# zunk_xvfb_start <work folder> [--wm] [--size WxHxD]
zunk_xvfb_start() {
    local work=${1:?work folder}
    shift
    local wm='' size=1280x1024x24
    while [ $# -gt 0 ]; do
        case $1 in
        --wm) wm=1 ;;
        --size) size=${2:?size}; shift ;;
        *) echo "zunk_xvfb_start: unknown option $1" >&2; return 2 ;;
        esac
        shift
    done
    mkdir -p "$work"
    local fifo log number=
    fifo=$(mktemp -u "$work/displayfd.XXXXXX")
    log="$work/xvfb.$$.$RANDOM.log"
    mkfifo "$fifo"
    Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 "$size" 3>"$fifo" >"$log" 2>&1 &
    ZUNK_XVFB_PIDS+=($!)
    read -r -t 20 number <"$fifo" || true
    rm -f "$fifo"
    if [ -z "$number" ]; then
        echo "Xvfb did not start:" >&2
        cat "$log" >&2
        return 1
    fi
    ZUNK_XVFB_DISPLAY=":$number"
    [ -z "$wm" ] && return 0

    # A home of its own, so no user's openbox settings apply.
    mkdir -p "$work/wm-home"
    DISPLAY=$ZUNK_XVFB_DISPLAY HOME="$work/wm-home" openbox --sm-disable >"$work/openbox.$number.log" 2>&1 &
    ZUNK_XVFB_PIDS+=($!)
    local _
    for _ in $(seq 200); do
        if grep -q 'window id' <<<"$(DISPLAY=$ZUNK_XVFB_DISPLAY xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null)"; then
            return 0
        fi
        sleep 0.1
    done
    echo "the window manager did not take the display $ZUNK_XVFB_DISPLAY:" >&2
    cat "$work/openbox.$number.log" >&2
    return 1
}

# Ends every server and window manager started by zunk_xvfb_start, the newest first.
zunk_xvfb_stop_all() {
    local i
    for ((i = ${#ZUNK_XVFB_PIDS[@]} - 1; i >= 0; i--)); do
        kill "${ZUNK_XVFB_PIDS[i]}" 2>/dev/null || true
    done
    for i in "${ZUNK_XVFB_PIDS[@]}"; do
        wait "$i" 2>/dev/null || true
    done
    ZUNK_XVFB_PIDS=()
}

# Run as a command rather than sourced.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -euo pipefail
    options=()
    mode=
    while [ $# -gt 0 ]; do
        case $1 in
        --wm) options+=(--wm) ;;
        --size) options+=(--size "${2:?size}"); shift ;;
        --serve) mode=serve ;;
        --) shift; mode=run; break ;;
        *) echo "xvfb.sh: unknown option $1" >&2; exit 2 ;;
        esac
        shift
    done
    [ -n "$mode" ] || { echo "usage: xvfb.sh [--wm] [--size WxHxD] (--serve | -- COMMAND...)" >&2; exit 2; }
    work=$(mktemp -d "${TMPDIR:-/tmp}/zunk-xvfb.XXXXXX")
    reader=
    # shellcheck disable=SC2317 # run by the EXIT trap
    finish() {
        [ -n "$reader" ] && kill "$reader" 2>/dev/null
        zunk_xvfb_stop_all
        rm -rf "$work"
    }
    trap finish EXIT
    trap 'exit 143' TERM INT HUP
    zunk_xvfb_start "$work" "${options[@]}"
    if [ "$mode" = serve ]; then
        echo "$ZUNK_XVFB_DISPLAY"
        # Until stdin closes (the caller went) or a signal comes; the read is in the background
        # so that a TERM is handled at once (named explicitly: a background job would read
        # /dev/null).
        cat <&0 >/dev/null &
        reader=$!
        wait "$reader" || true
        reader=
        exit 0
    fi
    status=0
    DISPLAY=$ZUNK_XVFB_DISPLAY "$@" || status=$?
    exit $status
fi
