#!/usr/bin/env bash
# The installer in a fresh Wine prefix: a silent install puts both programs, the Start-menu entry
# and the Add/Remove Programs entry in place; the installed zunk-cli reads a ROM and the installed
# editor shows its window (on a private Xvfb); a silent uninstall then leaves no file and no
# registry key that the install made. Exits 77 (skipped) when Wine or Xvfb is missing.
# Usage: installer.sh <source root> <setup.exe> <version>
set -euo pipefail

root=${1:?source root}
setup=$(realpath "${2:?setup.exe}")
version=${3:?version}
# shellcheck source=tests/common/wine.sh
source "$root/tests/common/wine.sh"
# shellcheck source=scripts/lib/xvfb.sh
source "$root/scripts/lib/xvfb.sh"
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

drive=$WINEPREFIX/drive_c
folder="$drive/Program Files/ZUNK"
link="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/ZUNK.lnk"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\ZUNK'
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# What the prefix holds: every file and folder but the temporary ones, and every registry key of
# the machine's and the user's software and of the file types, but for those Wine writes itself
# when a program first asks for the network adapters or the mouse settings.
snapshot_files() {
    # The uninstaller runs from a copy in the temporary folder, which Windows removes later.
    (cd "$drive" && find . \( -path './users/*/Temp' -o -path './users/*/AppData/Local/Temp' \
        -o -path './windows/temp' \) -prune -o -print | LC_ALL=C sort)
}
snapshot_keys() {
    local hive
    for hive in 'HKLM\Software' 'HKCU\Software' 'HKCR'; do
        zunk_wine_exec reg query "$hive" /s 2>>"$wine_log" | tr -d '\r' | grep '^HKEY_' || true
    done | LC_ALL=C sort | grep -v -e 'NetworkCards' -e 'Wine\\Temporary System Parameters' || true
}
# The value of one string or number in the uninstall key, as reg query prints it.
reg_value() {
    zunk_wine_exec reg query "$key" /v "$1" 2>>"$wine_log" | tr -d '\r' | sed -n "s/^ *$1 *REG_[A-Z_]* *//p"
}

files_before=$(snapshot_files)
keys_before=$(snapshot_keys)

echo "- silent install"
zunk_wine_exec "$setup" /S >>"$wine_log" 2>&1 || fail "the installer ended with status $?"
for program in zunk.exe zunk-cli.exe uninstall.exe Qt6Core.dll platforms/qwindows.dll qt.conf; do
    [ -f "$folder/$program" ] || fail "no $program in C:\\Program Files\\ZUNK"
done
[ -f "$link" ] || fail "no Start-menu entry ZUNK.lnk"
bash "$root/tests/windows/notices.sh" "$folder" | sed 's/^/  /' || fail "the installed folder's licences and notices"
[ "$(reg_value DisplayName)" = ZUNK ] || fail "DisplayName is '$(reg_value DisplayName)'"
[ "$(reg_value DisplayVersion)" = "$version" ] || fail "DisplayVersion is '$(reg_value DisplayVersion)'"
[ "$(reg_value Publisher)" = "ZUNK developers" ] || fail "Publisher is '$(reg_value Publisher)'"
[ "$(reg_value DisplayIcon)" = 'C:\Program Files\ZUNK\zunk.exe,0' ] || fail "DisplayIcon is '$(reg_value DisplayIcon)'"
[ "$(reg_value UninstallString)" = '"C:\Program Files\ZUNK\uninstall.exe"' ] \
    || fail "UninstallString is '$(reg_value UninstallString)'"
# EstimatedSize is in KiB: within a tenth of what the folder holds.
size=$(( $(reg_value EstimatedSize) ))
actual=$(( $(du -sk --apparent-size "$folder" | cut -f1) ))
if [ $((size * 10)) -lt $((actual * 9)) ] || [ $((size * 10)) -gt $((actual * 11)) ]; then
    fail "EstimatedSize is $size KiB, the folder holds $actual KiB"
fi

echo "- the installed zunk-cli"
zunk_wine_as python3 "$root/scripts/make-test-rom" --seed 5 "$wine_work/game.nes" >/dev/null
out=$(cd "$wine_work" && zunk_wine_exec 'C:\Program Files\ZUNK\zunk-cli.exe' info game.nes 2>>"$wine_log") \
    || fail "zunk-cli info ended with status $?"
grep -q '^header: *iNES' <<<"$out" || fail "zunk-cli info printed: $out"
out=$(zunk_wine_exec 'C:\Program Files\ZUNK\zunk-cli.exe' --version 2>>"$wine_log") || true
[ "$out" = "zunk-cli $version" ] || fail "zunk-cli --version printed '$out'"

echo "- the installed editor shows its window"
"${wine_as[@]}" env HOME="$wine_work" DISPLAY="$DISPLAY" "$wine_bin" 'C:\Program Files\ZUNK\zunk.exe' \
    >>"$wine_log" 2>&1 &
editor=$!
window=
for _ in $(seq 1 100); do
    window=$(xdotool search --onlyvisible --name '^ZUNK v' 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    sleep 0.2
done
if [ -z "$window" ]; then
    fail "the installed zunk.exe showed no window within 20 s"
else
    echo "  window $window: $(xprop -id "$window" -notype _NET_WM_NAME | cut -d= -f2-)"
    xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4 >/dev/null 2>&1 || true
fi
for _ in $(seq 1 50); do
    kill -0 "$editor" 2>/dev/null || break
    sleep 0.2
done
if kill -0 "$editor" 2>/dev/null; then
    fail "zunk.exe did not end after Alt+F4"
    kill "$editor" 2>/dev/null || true
fi
wait "$editor" 2>/dev/null || true

echo "- silent uninstall"
zunk_wine_exec 'C:\Program Files\ZUNK\uninstall.exe' /S >>"$wine_log" 2>&1 || fail "the uninstaller ended with status $?"
# The uninstaller runs from a copy in the temporary folder and returns at once: wait for it.
for _ in $(seq 1 150); do
    [ ! -e "$folder" ] && [ ! -e "$link" ] && break
    sleep 0.2
done
sleep 1
files_after=$(snapshot_files)
keys_after=$(snapshot_keys)
if [ "$files_after" != "$files_before" ]; then
    fail "files left or made:" "$(diff <(echo "$files_before") <(echo "$files_after") | head -20 || true)"
fi
if [ "$keys_after" != "$keys_before" ]; then
    fail "registry keys left or made:" "$(diff <(echo "$keys_before") <(echo "$keys_after") | head -20 || true)"
fi
if grep -qi zunk <<<"$keys_after"; then
    fail "the registry still names ZUNK: $(grep -i zunk <<<"$keys_after" | head -5)"
fi

echo "installer test finished after $((SECONDS - wine_start)) s with $failures failures"
[ "$failures" -eq 0 ]
