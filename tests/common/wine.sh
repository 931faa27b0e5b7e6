# Shared by the Wine tests: finds mingw-w64 and Wine (exit 77, skipped, without them), makes a
# fresh prefix under a temporary folder that is removed at the end, cross-builds a static Windows
# program and runs Wine commands with a time limit. Headless: no display, Wine's chatter in a log
# that is shown only when the test fails.
# shellcheck shell=bash

# zunk_wine_setup: sets wine_work (the temporary folder) and starts a server over a new prefix.
zunk_wine_setup() {
    wine_cxx=$(command -v x86_64-w64-mingw32-g++ || true)
    # wine, not wine64: Debian's wine picks the loader and says nothing with WINEDEBUG=-all.
    wine_bin=$(command -v wine || command -v wine64 || true)
    [ -n "$wine_bin" ] || { [ -x /usr/lib/wine/wine64 ] && wine_bin=/usr/lib/wine/wine64; } || true
    wine_server=$(command -v wineserver || true)
    [ -n "$wine_server" ] || { [ -x /usr/lib/wine/wineserver ] && wine_server=/usr/lib/wine/wineserver; } || true
    if [ -z "$wine_cxx" ] || [ -z "$wine_bin" ] || [ -z "$wine_server" ]; then
        echo "skipped: needs x86_64-w64-mingw32-g++ (g++-mingw-w64-x86-64), wine64 and wineserver (wine64)"
        exit 77
    fi

    wine_work=$(mktemp -d "${TMPDIR:-/tmp}/zunk-wine.XXXXXX")
    wine_log=$wine_work/wine.log
    # Wine run as root writes through the read-only attribute, as root ignores file modes: then
    # Wine runs as an ordinary user, so that files behave as they do on Windows.
    wine_as=()
    if [ "$(id -u)" -eq 0 ]; then
        wine_as=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
        chown 65534:65534 "$wine_work"
    fi
    export WINEPREFIX=$wine_work/prefix
    export WINEDEBUG=-all
    # No display (unless ZUNK_WINE_DISPLAY names one for a window test: Wine's desktop process
    # starts with the prefix and keeps the display it found), no first-start downloads of the
    # .NET and HTML engines.
    export WINEDLLOVERRIDES="mscoree,mshtml="
    unset DISPLAY WAYLAND_DISPLAY
    [ -z "${ZUNK_WINE_DISPLAY:-}" ] || export DISPLAY=$ZUNK_WINE_DISPLAY
    wine_start=$SECONDS
    trap zunk_wine_cleanup EXIT
    trap 'exit 143' TERM INT
    if ! zunk_wine_as test -w "$wine_work"; then
        echo "the user Wine runs as cannot write to $wine_work: set TMPDIR to a folder everyone can reach"
        exit 1
    fi

    # A server that stays up between the short-lived commands; killed at the end, and gone by
    # itself half a minute after its last client should the script be killed.
    zunk_wine_as mkdir "$WINEPREFIX"
    zunk_wine_as "$wine_server" -p30 >>"$wine_log" 2>&1
    zunk_wine_run wineboot --init
    echo "prefix made after $((SECONDS - wine_start)) s"
}

zunk_wine_cleanup() {
    local status=$?
    zunk_wine_as "$wine_server" -k >/dev/null 2>&1 || true
    if [ "$status" -ne 0 ] && [ -s "$wine_log" ]; then
        echo "--- Wine's messages"
        cat "$wine_log"
    fi
    rm -rf "$wine_work"
    exit "$status"
}

# zunk_wine_build <program.exe> <source root> <sources relative to the root...>: one compiler per
# source, side by side, then one static link, so Wine needs no runtime DLLs.
zunk_wine_build() {
    local program=$1 root=$2 source object pid
    shift 2
    local pids=() objects=()
    for source in "$@"; do
        object=$wine_work/$(basename "$source" .cpp).o
        objects+=("$object")
        "$wine_cxx" -std=c++20 -O1 -Wall -Wextra -Wpedantic -Werror -I"$root" -c "$root/$source" -o "$object" &
        pids+=($!)
    done
    for pid in "${pids[@]}"; do
        wait "$pid"
    done
    "$wine_cxx" -static "${objects[@]}" -o "$program"
    echo "built $(basename "$program") after $((SECONDS - wine_start)) s"
}

# zunk_wine_as <command...>: runs a command as the user Wine runs as, with its home in the work folder.
zunk_wine_as() {
    "${wine_as[@]}" env HOME="$wine_work" "$@"
}

# zunk_wine_exec <command...>: a Wine command bounded to a minute, its streams left to the caller.
zunk_wine_exec() {
    timeout -k 5 60 "${wine_as[@]}" env HOME="$wine_work" "$wine_bin" "$@"
}

# zunk_wine_fonts: Tahoma (Debian's fonts-wine) in the prefix, the font Windows dialogs use;
# without it Wine's own dialogs fall back to a serif.
zunk_wine_fonts() {
    local font
    for font in /usr/share/wine/fonts/tahoma.ttf /usr/share/wine/fonts/tahomabd.ttf; do
        [ -f "$font" ] && zunk_wine_as cp "$font" "$WINEPREFIX/drive_c/windows/Fonts/"
    done
    return 0
}

# zunk_wine_run <command...>: a Wine command bounded to a minute; Wine's own messages go to the log.
zunk_wine_run() {
    timeout -k 5 60 "${wine_as[@]}" env HOME="$wine_work" "$wine_bin" "$@" 2>>"$wine_log"
}

# zunk_wine_on_x <source root>: zunk_wine_setup on a display of its own (Xvfb with a window
# manager, 1024x768) with Tahoma, as the installer is seen; both go at the end. Exits 77 when
# Xvfb, openbox, xprop or xdotool is missing.
zunk_wine_on_x() {
    # shellcheck source=scripts/lib/xvfb.sh
    source "$1/scripts/lib/xvfb.sh"
    if [ -n "$(zunk_xvfb_missing_tools --wm)" ] || ! command -v xdotool >/dev/null; then
        echo "skipped: needs Xvfb, openbox, xprop and xdotool"
        exit 77
    fi
    x_work=$(mktemp -d "${TMPDIR:-/tmp}/zunk-wine-x.XXXXXX")
    trap 'zunk_xvfb_stop_all; rm -rf "$x_work"' EXIT
    zunk_xvfb_start "$x_work" --wm --size 1024x768x24
    ZUNK_WINE_DISPLAY=$ZUNK_XVFB_DISPLAY zunk_wine_setup
    trap 'status=$?; zunk_xvfb_stop_all; rm -rf "$x_work"; (exit $status); zunk_wine_cleanup' EXIT
    zunk_wine_fonts
}
