#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop finds there: the program on
# the PATH, a valid menu entry that starts it, its icon in the hicolor theme and a valid AppStream
# description that points at both.
# Usage: tst_install.sh <cmake> <build dir>. Exit 77 (skipped) when a validator is not installed.
set -euo pipefail

cmake=$1
build=$2

for tool in desktop-file-validate appstreamcli; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: $tool is not installed"
        exit 77
    fi
done

prefix=$(mktemp -d "${TMPDIR:-/tmp}/zunk-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

"$cmake" --install "$build" --prefix "$prefix" >/dev/null

# The program, where Exec= finds it once the prefix's bin folder is on the PATH.
[ -x "$prefix/bin/zunk" ] || fail "bin/zunk is not installed as an executable"
if missing=$(ldd "$prefix/bin/zunk" 2>&1 | grep 'not found'); then
    fail "bin/zunk needs libraries that are not there: $missing"
fi

# Exactly one menu entry, named after the application id.
shopt -s nullglob
entries=("$prefix"/share/applications/*.desktop)
shopt -u nullglob
if [ ${#entries[@]} -ne 1 ]; then
    fail "expected one .desktop file in share/applications, found ${#entries[@]}"
    exit 1
fi
entry=${entries[0]}
app_id=$(basename "$entry" .desktop)
echo "application id: $app_id"

if ! report=$(desktop-file-validate "$entry" 2>&1) || [ -n "$report" ]; then
    fail "desktop-file-validate: $report"
fi

key() {  # key <file> <key>: the value of a key in the [Desktop Entry] group
    sed -n '/^\[Desktop Entry\]/,/^\[/{s/^'"$1"'=//p}' "$entry"
}

# The program takes no command line, so the entry passes it no file.
exec_line=$(key Exec)
[ "$exec_line" = "zunk" ] || fail "Exec is '$exec_line', expected 'zunk' with no arguments"
if ! PATH="$prefix/bin" command -v "${exec_line%% *}" >/dev/null; then
    fail "Exec '$exec_line' is not found in the prefix's bin folder"
fi

# The icon, by its name, in the sizes the theme folders promise.
icon=$(key Icon)
[ -n "$icon" ] || fail "the entry names no Icon"
case $icon in */*) fail "Icon is a path ('$icon'), not a theme name" ;; esac
found_sizes=()
for png in "$prefix"/share/icons/hicolor/*/apps/"$icon".png; do
    [ -e "$png" ] || continue
    folder=$(basename "$(dirname "$(dirname "$png")")")
    # A PNG's width and height are the big-endian words at bytes 16 and 20 of its header.
    width=$(od -An -tu4 --endian=big -j16 -N4 "$png" | tr -d ' ')
    height=$(od -An -tu4 --endian=big -j20 -N4 "$png" | tr -d ' ')
    [ "$folder" = "${width}x${height}" ] || fail "$folder/apps/$icon.png is ${width}x${height}"
    found_sizes+=("$folder")
done
[ ${#found_sizes[@]} -gt 0 ] || fail "no icon '$icon' under share/icons/hicolor/<size>/apps/"
grep -qx '128x128' <<<"$(printf '%s\n' "${found_sizes[@]}")" || fail "no 128x128 icon for software centres"

# The AppStream description of the same application.
metainfo="$prefix/share/metainfo/$app_id.metainfo.xml"
if [ ! -f "$metainfo" ]; then
    fail "share/metainfo/$app_id.metainfo.xml is not installed"
else
    if ! report=$(appstreamcli validate --no-net "$metainfo" 2>&1); then
        fail "appstreamcli validate: $report"
    fi
    element() {  # element <name>: the text of the first element of that name
        sed -n "s:.*<$1[^>]*>\([^<]*\)</$1>.*:\1:p" "$metainfo" | head -n1
    }
    [ "$(element id)" = "$app_id" ] || fail "the metainfo id is '$(element id)', not '$app_id'"
    [ "$(element launchable)" = "$app_id.desktop" ] || fail "the metainfo launches '$(element launchable)'"
    binary=$(element binary)
    [ -x "$prefix/bin/$binary" ] || fail "the metainfo provides binary '$binary', which is not installed"
fi

if [ $failures -ne 0 ]; then
    exit 1
fi
echo "PASS"
