#!/usr/bin/env bash
# Proves the Windows registry backend and GetKeyValue against a real registry: builds them,
# with the rest of the standard C++ of the launcher and the registry layer, with mingw-w64 into
# a small Windows program and runs it under Wine, in a fresh prefix whose values are set with
# "reg add". Exits 77 (skipped) when mingw-w64 or Wine is missing.
# Usage: run_registry_probe.sh <source root>
set -euo pipefail

root=${1:?source root}
skip=77

cxx=$(command -v x86_64-w64-mingw32-g++ || true)
wine=$(command -v wine64 || true)
[ -n "$wine" ] || { [ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64; } || true
server=$(command -v wineserver || true)
[ -n "$server" ] || { [ -x /usr/lib/wine/wineserver ] && server=/usr/lib/wine/wineserver; } || true
if [ -z "$cxx" ] || [ -z "$wine" ] || [ -z "$server" ]; then
    echo "skipped: needs x86_64-w64-mingw32-g++ (g++-mingw-w64-x86-64), wine64 and wineserver (wine64)"
    exit $skip
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/zunk-wine.XXXXXX")
export WINEPREFIX=$work/prefix
export WINEDEBUG=-all
# No display, no first-start downloads of the .NET and HTML engines.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
log=$work/wine.log
cleanup() {
    local status=$?
    "$server" -k >/dev/null 2>&1 || true
    if [ "$status" -ne 0 ] && [ -s "$log" ]; then
        echo "--- Wine's messages"
        cat "$log"
    fi
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

start=$SECONDS
probe=$work/zunkregprobe.exe
sources=(
    tests/about/wine/registry_probe.cpp
    about/GetKeyValue.cpp
    about/SysInfoLauncher.cpp
    platform/WindowsRegistry.cpp
    platform/MemoryRegistry.cpp
    platform/SysInfoRegistry.cpp
    platform/StandInRegistry.cpp
    platform/FileAttributes.cpp
)
# One compiler per source, side by side; then one static link, so Wine needs no runtime DLLs.
pids=()
objects=()
for source in "${sources[@]}"; do
    object=$work/$(basename "$source" .cpp).o
    objects+=("$object")
    "$cxx" -std=c++20 -O1 -Wall -Wextra -Wpedantic -Werror -I"$root" -c "$root/$source" -o "$object" &
    pids+=($!)
done
for pid in "${pids[@]}"; do
    wait "$pid"
done
"$cxx" -static "${objects[@]}" -o "$probe"
echo "built $(basename "$probe") in $((SECONDS - start)) s"

# Every Wine command is bounded; Wine's own chatter goes to the log.
wine_run() {
    timeout 60 "$wine" "$@" 2>>"$log"
}

# A server that stays up between the short-lived commands below; killed at the end, and
# gone by itself half a minute after its last client should this script be killed.
mkdir "$WINEPREFIX"
"$server" -p30 >>"$log" 2>&1
wine_run wineboot --init

key='HKLM\SOFTWARE\ZUNK Registry Probe'
add() {
    wine_run reg add "$key" /f "$@" >/dev/null
}
add /v Text /t REG_SZ /d 'C:\Program Files\Probe Tool\tool.exe /report'
add /v EmptyText /t REG_SZ /d ''
add /v Small /t REG_DWORD /d 0x00010203
add /v Large /t REG_DWORD /d 0x12345678
add /v Fits /t REG_SZ /d "$(printf 'x%.0s' $(seq 1023))"
add /v Long /t REG_SZ /d "$(printf 'x%.0s' $(seq 1100))"
add /v Expand /t REG_EXPAND_SZ /d '%SystemRoot%\tool.exe'
add /v NoBytes /t REG_BINARY
wine_run reg add 'HKLM\SOFTWARE\Microsoft\Shared Tools\MSINFO' /f /v PATH /t REG_SZ \
    /d 'C:\Program Files\Common Files\Probe Shared\MSInfo\msinfo32.exe' >/dev/null
echo "prefix made and values set after $((SECONDS - start)) s"

status=0
(cd "$work" && wine_run "$probe") || status=$?
echo "probe finished after $((SECONDS - start)) s"
exit $status
