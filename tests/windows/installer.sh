#!/usr/bin/env bash
# The installer in a fresh Wine prefix, as a user meets it: a silent install for all users puts
# both programs, their licences, the Start-menu entry, the Add/Remove Programs entry and a PATH
# entry in place (a new console finds zunk-cli); a second install is an upgrade in the same folder;
# an install while zunk.exe or zunk-cli.exe runs is refused with every file left as it was; an
# install elsewhere while one exists is refused; a per-user install (/CurrentUser) goes into the
# user's programs folder with its own entry and PATH, beside the all-users copy, and uninstalling
# one leaves the other whole; /NoPath leaves PATH alone. After the uninstalls, the files, the
# registry keys and both PATH values are as before. Exits 77 (skipped) when Wine or Xvfb is missing.
# Usage: installer.sh <source root> <setup.exe> <version>
set -euo pipefail

root=${1:?source root}
setup=$(realpath "${2:?setup.exe}")
version=${3:?version}
# shellcheck source=tests/common/wine.sh
source "$root/tests/common/wine.sh"
zunk_wine_on_x "$root"

drive=$WINEPREFIX/drive_c
all_folder="$drive/Program Files/ZUNK"
all_link="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/ZUNK.lnk"
all_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\ZUNK'
all_env='HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment'
user_env='HKCU\Environment'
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
# reg_value <key> <name>: a string or number as reg query prints it; empty when there is none.
reg_value() {
    { zunk_wine_exec reg query "$1" /v "$2" 2>>"$wine_log" || true; } | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}
# One line of each file's size and modification time: what an install that changed nothing keeps.
folder_state() {
    (cd "$1" && find . -type f -printf '%p %s %T@\n' | LC_ALL=C sort)
}
# path_count <PATH value> <folder>: how many entries of the PATH are the folder.
path_count() {
    tr ';' '\n' <<<"$1" | grep -cixF -- "$2" || true
}
install() {
    zunk_wine_exec "$setup" "$@" >>"$wine_log" 2>&1
}
# uninstall <Windows folder> <Linux folder>: the uninstaller runs from a copy in the temporary
# folder and returns at once: wait until the folder is gone.
uninstall() {
    zunk_wine_exec "$1\\uninstall.exe" /S >>"$wine_log" 2>&1 || fail "the uninstaller of $1 ended with status $?"
    for _ in $(seq 1 150); do
        [ ! -e "$2" ] && break
        sleep 0.2
    done
    sleep 1
}
# entry_checks <key> <Windows folder> <Linux folder> <Start-menu link>
entry_checks() {
    local key=$1 win=$2 folder=$3 link=$4 program
    for program in zunk.exe zunk-cli.exe uninstall.exe Qt6Core.dll platforms/qwindows.dll qt.conf; do
        [ -f "$folder/$program" ] || fail "no $program in $win"
    done
    bash "$root/tests/windows/notices.sh" "$folder" | sed 's/^/  /' || fail "the licences and notices in $win"
    [ -f "$link" ] || fail "no Start-menu entry ZUNK.lnk for $win"
    [ "$(reg_value "$key" DisplayName)" = ZUNK ] || fail "DisplayName is '$(reg_value "$key" DisplayName)'"
    [ "$(reg_value "$key" DisplayVersion)" = "$version" ] || fail "DisplayVersion is '$(reg_value "$key" DisplayVersion)'"
    [ "$(reg_value "$key" Publisher)" = "ZUNK developers" ] || fail "Publisher is '$(reg_value "$key" Publisher)'"
    [ "$(reg_value "$key" InstallLocation)" = "$win" ] || fail "InstallLocation is '$(reg_value "$key" InstallLocation)'"
    [ "$(reg_value "$key" DisplayIcon)" = "$win\\zunk.exe,0" ] || fail "DisplayIcon is '$(reg_value "$key" DisplayIcon)'"
    [ "$(reg_value "$key" UninstallString)" = "\"$win\\uninstall.exe\"" ] \
        || fail "UninstallString is '$(reg_value "$key" UninstallString)'"
    # EstimatedSize is in KiB: within a tenth of what the folder holds.
    local size actual
    size=$(( $(reg_value "$key" EstimatedSize) ))
    actual=$(( $(du -sk --apparent-size "$folder" | cut -f1) ))
    if [ $((size * 10)) -lt $((actual * 9)) ] || [ $((size * 10)) -gt $((actual * 11)) ]; then
        fail "EstimatedSize is $size KiB, the folder holds $actual KiB"
    fi
}
# A new console, started in another folder, finds zunk-cli through PATH alone.
console_finds_cli() {
    local out
    out=$(cd "$wine_work" && zunk_wine_exec cmd /c 'cd /d C:\ && zunk-cli --version' 2>>"$wine_log" | tr -d '\r') || true
    [ "$out" = "zunk-cli $version" ] || fail "a new console's 'zunk-cli --version' printed '$out' ($1)"
}

files_before=$(snapshot_files)
keys_before=$(snapshot_keys)
all_path_before=$(reg_value "$all_env" Path)
user_path_before=$(reg_value "$user_env" Path)

echo "- silent install for all users"
install /S || fail "the installer ended with status $?"
entry_checks "$all_key" 'C:\Program Files\ZUNK' "$all_folder" "$all_link"
[ "$(path_count "$(reg_value "$all_env" Path)" 'C:\Program Files\ZUNK')" -eq 1 ] \
    || fail "the system PATH is '$(reg_value "$all_env" Path)'"
[ "$(reg_value "$user_env" Path)" = "$user_path_before" ] || fail "the user's PATH changed"
console_finds_cli "all users"

echo "- the installed zunk-cli"
zunk_wine_as python3 "$root/scripts/make-test-rom" --seed 5 "$wine_work/game.nes" >/dev/null
out=$(cd "$wine_work" && zunk_wine_exec 'C:\Program Files\ZUNK\zunk-cli.exe' info game.nes 2>>"$wine_log") \
    || fail "zunk-cli info ended with status $?"
grep -q '^header: *iNES' <<<"$out" || fail "zunk-cli info printed: $out"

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
    echo "- an upgrade while zunk.exe runs is refused, every file as it was"
    state=$(folder_state "$all_folder")
    code=0
    install /S || code=$?
    [ "$code" -eq 3 ] || fail "the installer ended with status $code while zunk.exe ran"
    [ "$(folder_state "$all_folder")" = "$state" ] || fail "the installer changed files while zunk.exe ran"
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

echo "- an upgrade while zunk-cli.exe runs is refused"
# zunk-cli waits for its level on standard input, held open by a FIFO until the check is done.
fifo=$wine_work/level.fifo
zunk_wine_as mkfifo "$fifo"
(cd "$wine_work" && zunk_wine_exec 'C:\Program Files\ZUNK\zunk-cli.exe' import game.nes 5 - -f txt --dry-run \
    <"$fifo" >/dev/null 2>>"$wine_log") &
cli=$!
exec {hold}>"$fifo"
sleep 3
state=$(folder_state "$all_folder")
code=0
install /S || code=$?
[ "$code" -eq 3 ] || fail "the installer ended with status $code while zunk-cli.exe ran"
[ "$(folder_state "$all_folder")" = "$state" ] || fail "the installer changed files while zunk-cli.exe ran"
exec {hold}>&-
wait "$cli" 2>/dev/null || true

echo "- a second install is an upgrade in the same folder"
install /S || fail "the upgrade ended with status $?"
entry_checks "$all_key" 'C:\Program Files\ZUNK' "$all_folder" "$all_link"
[ "$(path_count "$(reg_value "$all_env" Path)" 'C:\Program Files\ZUNK')" -eq 1 ] \
    || fail "after the upgrade the system PATH is '$(reg_value "$all_env" Path)'"

echo "- an install into another folder while one exists is refused"
code=0
install /S '/D=C:\Elsewhere\ZUNK' || code=$?
[ "$code" -ne 0 ] || fail "the install into another folder ended with status 0"
[ ! -e "$drive/Elsewhere" ] || fail "the install into another folder made C:\\Elsewhere"

echo "- a per-user install beside it, without PATH (/CurrentUser /NoPath)"
user_programs=$(zunk_wine_exec cmd /c 'echo %LOCALAPPDATA%' 2>>"$wine_log" | tr -d '\r')\\Programs
user_win="$user_programs\\ZUNK"
user_folder=$drive/$(sed 's|^[A-Za-z]:\\||; s|\\|/|g' <<<"$user_win")
user_link=$drive/$(zunk_wine_exec cmd /c 'echo %APPDATA%' 2>>"$wine_log" | tr -d '\r' \
    | sed 's|^[A-Za-z]:\\||; s|\\|/|g')/Microsoft/Windows/Start\ Menu/Programs/ZUNK.lnk
user_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\ZUNK'
install /S /CurrentUser /NoPath || fail "the per-user install ended with status $?"
entry_checks "$user_key" "$user_win" "$user_folder" "$user_link"
[ "$(reg_value "$user_env" Path)" = "$user_path_before" ] || fail "/NoPath changed the user's PATH"
[ -f "$all_folder/zunk.exe" ] || fail "the per-user install touched the all-users copy"

echo "- the all-users copy uninstalled: the per-user one stays whole"
uninstall 'C:\Program Files\ZUNK' "$all_folder"
[ ! -e "$all_folder" ] || fail "C:\\Program Files\\ZUNK is still there"
[ ! -e "$all_link" ] || fail "the all-users Start-menu entry is still there"
[ "$(reg_value "$all_env" Path)" = "$all_path_before" ] || fail "the system PATH is '$(reg_value "$all_env" Path)'"
entry_checks "$user_key" "$user_win" "$user_folder" "$user_link"

echo "- the per-user copy upgraded with PATH, then a new console finds zunk-cli"
install /S /CurrentUser || fail "the per-user upgrade ended with status $?"
[ "$(path_count "$(reg_value "$user_env" Path)" "$user_win")" -eq 1 ] \
    || fail "the user's PATH is '$(reg_value "$user_env" Path)'"
console_finds_cli "per user"
uninstall "$user_win" "$user_folder"
[ ! -e "$user_folder" ] || fail "$user_win is still there"
[ "$(reg_value "$user_env" Path)" = "$user_path_before" ] || fail "the user's PATH is '$(reg_value "$user_env" Path)'"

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
