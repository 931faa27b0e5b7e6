#!/usr/bin/env bash
# The installer's pages in a fresh Wine prefix, walked with the keys a user presses: a first
# install for all users (Welcome, the MIT licence, the install mode, the folder, the components,
# the progress page, Finish with "Run ZUNK", which starts the editor); an upgrade while that
# editor runs, whose folder is the installed one and locked (even when /D= names another) and
# whose Retry/Cancel message comes before any file is written: Cancel leaves every file as it
# was, Retry after closing the editor installs; an upgrade that cannot write a file ends on
# "Installation Aborted"; then the folder's uninstall.exe, confirmed, removes it all. Each page is
# waited for by its text, read with dialog_probe.exe. Exits 77 (skipped) when Wine, Xvfb or
# xdotool is missing.
# Usage: installer_pages.sh <source root> <setup.exe> <version> <dialog_probe.exe>
set -euo pipefail

root=${1:?source root}
setup=$(realpath "${2:?setup.exe}")
version=${3:?version}
probe=$(realpath "${4:?dialog_probe.exe}")
# shellcheck source=tests/common/wine.sh
source "$root/tests/common/wine.sh"
zunk_wine_on_x "$root"
# Copied by the caller's user: the folder the probe was built in may be closed to the user Wine
# runs as.
cp "$probe" "$wine_work/dialog_probe.exe"
chmod 755 "$wine_work/dialog_probe.exe"

folder="$WINEPREFIX/drive_c/Program Files/ZUNK"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\ZUNK'
all_env='HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment'
wizard="ZUNK $version Setup"
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
reg_value() {
    { zunk_wine_exec reg query "$1" /v "$2" 2>>"$wine_log" || true; } | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}
# Each file's size and change time: a file written again, even with the same bytes and
# modification time (the installer keeps the packed ones), has a new change time.
folder_state() {
    (cd "$folder" && find . -type f -printf '%p %s %C@\n' | LC_ALL=C sort)
}
# controls <caption>: the controls of the windows with that caption, one "class enabled checked
# text" line each (tab-separated); nothing when none is shown.
controls() {
    zunk_wine_exec "$wine_work/dialog_probe.exe" "$1" 2>>"$wine_log" | tr -d '\r' || true
}
# wait_for <caption> <text>: until a control of such a window holds the text, 20 s at most.
wait_for() {
    local _
    for _ in $(seq 1 100); do
        grep -qF -- "$2" <<<"$(controls "$1")" && return 0
        sleep 0.2
    done
    fail "no window '$1' showed '$2' within 20 s"
    return 1
}
# press <caption> <which: wizard|box> <keys...>: the keys to the wizard or the message box over
# it (the narrower of the two windows with that caption).
press() {
    local caption=$1 which=$2 window id width best=
    shift 2
    local best_width=
    for id in $(xdotool search --onlyvisible --name "^$caption ?\$" 2>/dev/null); do
        width=$(xdotool getwindowgeometry "$id" | sed -n 's/^ *Geometry: \([0-9]*\)x.*/\1/p')
        if [ -z "$best" ] || { [ "$which" = box ] && [ "$width" -lt "$best_width" ]; } \
            || { [ "$which" = wizard ] && [ "$width" -gt "$best_width" ]; }; then
            best=$id best_width=$width
        fi
    done
    window=$best
    [ -n "$window" ] || { fail "no window '$caption' to press $* in"; return 1; }
    xdotool windowactivate --sync "$window" key --clearmodifiers "$@" >/dev/null 2>&1
}
editor_window() {
    xdotool search --onlyvisible --name '^ZUNK v' 2>/dev/null | head -1 || true
}
# wait_ended <pid> <what>: sets code to its exit status; fails when it runs 20 s on.
wait_ended() {
    local _
    for _ in $(seq 1 100); do
        kill -0 "$1" 2>/dev/null || break
        sleep 0.2
    done
    if kill -0 "$1" 2>/dev/null; then
        fail "$2 still runs after 20 s"
        kill "$1" 2>/dev/null || true
    fi
    code=0
    wait "$1" || code=$?
}
run_setup() {
    zunk_wine_exec "$setup" "$@" >>"$wine_log" 2>&1 &
    setup_pid=$!
}
# The pages up to Install of an upgrade: the folder is the installed one and cannot be changed.
upgrade_pages() {
    wait_for "$wizard" "Welcome to ZUNK $version Setup" && press "$wizard" wizard Return
    wait_for "$wizard" "Permission is hereby granted" && press "$wizard" wizard Return
    wait_for "$wizard" "Install for anyone using this computer" && press "$wizard" wizard Return
    wait_for "$wizard" "is installed in this folder"
    grep -qxF "$(printf 'Edit\t0\t-1\tC:\\Program Files\\ZUNK')" <<<"$(controls "$wizard")" \
        || fail "the upgrade's folder field is not C:\\Program Files\\ZUNK, locked: $(controls "$wizard" | grep '^Edit' || true)"
    press "$wizard" wizard Return
    wait_for "$wizard" "Check the components you want to install" && press "$wizard" wizard Return
}

echo "- a first install through the pages, for all users, then Run ZUNK"
run_setup
wait_for "$wizard" "Welcome to ZUNK $version Setup" && press "$wizard" wizard Return
wait_for "$wizard" "Permission is hereby granted, free of charge" && press "$wizard" wizard Return
wait_for "$wizard" "Install for anyone using this computer"
grep -qF "$(printf 'Button\t1\t1\tInstall for anyone using this computer')" <<<"$(controls "$wizard")" \
    || fail "the install mode page does not start on all users"
press "$wizard" wizard Return
wait_for "$wizard" "Setup installs ZUNK $version in the following folder"
grep -qxF "$(printf 'Edit\t1\t-1\tC:\\Program Files\\ZUNK')" <<<"$(controls "$wizard")" \
    || fail "the folder field is not C:\\Program Files\\ZUNK: $(controls "$wizard" | grep '^Edit' || true)"
press "$wizard" wizard Return
wait_for "$wizard" "Check the components you want to install" && press "$wizard" wizard Return
wait_for "$wizard" "Installation Complete" && press "$wizard" wizard Return
wait_for "$wizard" "Run ZUNK"
grep -qxF "$(printf 'Button\t1\t1\tRun ZUNK')" <<<"$(controls "$wizard")" || fail "Run ZUNK is not ticked"
press "$wizard" wizard Return
wait_ended "$setup_pid" "the installer"
[ "$code" -eq 0 ] || fail "the installer ended with status $code"
for file in zunk.exe zunk-cli.exe uninstall.exe Qt6Core.dll platforms/qwindows.dll LICENSE.txt; do
    [ -f "$folder/$file" ] || fail "no $file in C:\\Program Files\\ZUNK"
done
[ "$(reg_value "$key" DisplayVersion)" = "$version" ] || fail "DisplayVersion is '$(reg_value "$key" DisplayVersion)'"
tr ';' '\n' <<<"$(reg_value "$all_env" Path)" | grep -qixF 'C:\Program Files\ZUNK' \
    || fail "the system PATH is '$(reg_value "$all_env" Path)'"
editor=
for _ in $(seq 1 100); do
    editor=$(editor_window)
    [ -n "$editor" ] && break
    sleep 0.2
done
[ -n "$editor" ] || fail "Run ZUNK showed no ZUNK window within 20 s"

if [ -n "$editor" ]; then
    echo "- an upgrade while ZUNK runs, /D= naming another folder: Cancel at its message leaves every file as it was"
    state=$(folder_state)
    run_setup '/D=C:\Elsewhere\ZUNK'
    upgrade_pages
    wait_for "$wizard" "this file of it is in use"
    grep -qF 'C:\Program Files\ZUNK\zunk.exe' <<<"$(controls "$wizard")" || fail "the message does not name zunk.exe"
    [ "$(folder_state)" = "$state" ] || fail "files were written before the message"
    press "$wizard" box Escape
    wait_ended "$setup_pid" "the installer after Cancel"
    [ "$code" -eq 3 ] || fail "the installer ended with status $code after Cancel"
    [ "$(folder_state)" = "$state" ] || fail "Cancel changed files"
    [ ! -e "$WINEPREFIX/drive_c/Elsewhere" ] || fail "the upgrade made C:\\Elsewhere"

    echo "- again: ZUNK closed, then Retry installs"
    run_setup
    upgrade_pages
    wait_for "$wizard" "this file of it is in use"
    xdotool windowactivate --sync "$editor" key --clearmodifiers alt+F4 >/dev/null 2>&1 || true
    for _ in $(seq 1 50); do
        [ -z "$(editor_window)" ] && break
        sleep 0.2
    done
    [ -z "$(editor_window)" ] || fail "ZUNK did not close after Alt+F4"
    press "$wizard" box Return
    wait_for "$wizard" "Installation Complete" && press "$wizard" wizard Return
    wait_for "$wizard" "Run ZUNK" && press "$wizard" wizard space
    grep -qxF "$(printf 'Button\t1\t0\tRun ZUNK')" <<<"$(controls "$wizard")" || fail "Space did not untick Run ZUNK"
    press "$wizard" wizard Return
    wait_ended "$setup_pid" "the installer after Retry"
    [ "$code" -eq 0 ] || fail "the installer ended with status $code after Retry"
    [ "$(folder_state)" != "$state" ] || fail "Retry wrote no file"
fi

# A file Wine cannot write (it belongs to root, and Wine runs as another user) stops an upgrade
# where NSIS stops it: its message, then Cancel ends on "Installation Aborted".
if [ ${#wine_as[@]} -gt 0 ] && [ -f "$folder/qt.conf" ]; then
    echo "- an upgrade that cannot write qt.conf: Cancel ends on Installation Aborted"
    chown root:root "$folder/qt.conf"
    chmod 644 "$folder/qt.conf"
    run_setup
    upgrade_pages
    wait_for "$wizard" "Error opening file for writing" && press "$wizard" box Escape
    wait_for "$wizard" "Installation Aborted"
    grep -qF "ZUNK was not installed completely: run the installer again." <<<"$(controls "$wizard")" \
        || fail "the aborted page does not say to run the installer again"
    press "$wizard" wizard Return
    wait_ended "$setup_pid" "the aborted installer"
    [ "$code" -eq 2 ] || fail "the aborted installer ended with status $code"
    chown 65534:65534 "$folder/qt.conf"
else
    echo "- skipped: an upgrade that cannot write a file (needs root, so that Wine runs as another user)"
fi

echo "- uninstall.exe from the folder, confirmed"
uninstaller="ZUNK $version Uninstall"
# It runs from a copy in the temporary folder and returns at once: its window is followed.
zunk_wine_exec 'C:\Program Files\ZUNK\uninstall.exe' >>"$wine_log" 2>&1 || fail "uninstall.exe ended with status $?"
wait_for "$uninstaller" "will be uninstalled from the following folder" && press "$uninstaller" wizard Return
wait_for "$uninstaller" "Uninstallation Complete" && press "$uninstaller" wizard Return
for _ in $(seq 1 50); do
    [ ! -e "$folder" ] && [ -z "$(controls "$uninstaller")" ] && break
    sleep 0.2
done
[ ! -e "$folder" ] || fail "C:\\Program Files\\ZUNK is still there"
[ -z "$(controls "$uninstaller")" ] || fail "the uninstaller did not close"
[ -z "$(reg_value "$key" DisplayName)" ] || fail "the Add/Remove entry is still there"
! tr ';' '\n' <<<"$(reg_value "$all_env" Path)" | grep -qixF 'C:\Program Files\ZUNK' \
    || fail "the system PATH still holds the folder"

echo "page walk finished after $((SECONDS - wine_start)) s with $failures failures"
[ "$failures" -eq 0 ]
