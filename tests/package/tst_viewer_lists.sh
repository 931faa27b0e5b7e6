#!/usr/bin/env bash
# The README and zunk(1) name the System Information viewers that the About dialog looks for, in
# its order: a viewer added to or dropped from the program's list must be in both.
# Usage: tst_viewer_lists.sh <source folder>
set -euo pipefail

root=$1
header=$root/platform/SysInfoRegistry.h
mapfile -t viewers < <(awk '/kSysInfoPrograms = \{/ { on = 1; next } on && /\};/ { exit } on' "$header" \
    | grep -oE '"[^"]+"' | tr -d '"')
if [ ${#viewers[@]} -eq 0 ]; then
    echo "FAIL: no viewers found in $header (kSysInfoPrograms)" >&2
    exit 1
fi
echo "viewers: ${viewers[*]}"

failures=0
# in_order <text> <what>: every viewer is named in the text, in the program's order.
in_order() {
    local text=$1 what=$2 viewer at last=-1
    for viewer in "${viewers[@]}"; do
        at=$({ grep -obw -- "$viewer" <<<"$text" || true; } | head -n1 | cut -d: -f1)
        if [ -z "$at" ]; then
            echo "FAIL: $what does not name the viewer $viewer" >&2
            failures=$((failures + 1))
        elif [ "$at" -lt "$last" ]; then
            echo "FAIL: $what names $viewer out of the program's order" >&2
            failures=$((failures + 1))
        else
            last=$at
        fi
    done
}
# Only the README's line that names the first viewer: its list, not mentions elsewhere.
in_order "$(grep -F -A2 -- "\`${viewers[0]}\`" "$root/README.md" || true)" "README.md"
in_order "$(sed 's/\\-/-/g' "$root/packaging/man/zunk.1.in" | awk '/^\.SH NOTES/ { on = 1 } /^\.SH FILES/ { on = 0 } on')" "zunk(1)"

if [ $failures -ne 0 ]; then
    exit 1
fi
echo "PASS"
