#!/usr/bin/env bash
# The manual pages as built: both format without a warning from man and have a NAME line that
# whatis can read (what lintian checks too), their .gz files are gzip -n (no name, no time stamp) of
# the page itself, and zunk-cli's page lists every command of `zunk-cli --help` (and of each group
# of commands, such as `zunk-cli patch --help`) and, under each, every option and the usage of
# `zunk-cli <command> --help`, with its exit codes and the level text format.
# Usage: tst_manpages.sh <folder of the built pages> [<zunk-cli>]. Exit 77 without man-db.
set -euo pipefail
source "$(dirname "$0")/help_text.sh"

pages=$1
program=${2-}
for tool in man lexgrog; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: $tool is not installed (package man-db)"
        exit 77
    fi
done
unset DISPLAY QT_QPA_PLATFORM

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

names=(zunk)
[ -n "$program" ] && names+=(zunk-cli)

for name in "${names[@]}"; do
    page=$pages/$name.1
    if [ ! -f "$page" ]; then
        fail "$page was not built"
        continue
    fi
    if warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null) \
        && [ -n "$warnings" ]; then
        fail "$name.1: man warns: $warnings"
    fi
    whatis=$(lexgrog "$page" 2>&1) || fail "$name.1: no whatis entry: $whatis"
    case $whatis in *"\"$name - "*) ;; *) fail "$name.1: whatis entry is $whatis" ;; esac

    # The installed form: gzip -9n, so the same page always gives the same bytes.
    gz=$page.gz
    if [ ! -f "$gz" ]; then
        fail "$gz was not built"
        continue
    fi
    cmp -s <(gzip -dc "$gz") "$page" || fail "$name.1.gz does not hold $name.1"
    # Bytes 3..7 of a gzip header: the flags (bit 3 = a file name follows) and the time stamp.
    header=$(od -An -tu1 -j3 -N5 "$gz" | tr -s ' ')
    [ "$header" = " 0 0 0 0 0" ] || fail "$name.1.gz keeps a name or a time stamp (header bytes 3..7:$header)"
done

if [ -n "$program" ] && [ -f "$pages/zunk-cli.1" ]; then
    text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -E UTF-8 -l "$pages/zunk-cli.1" 2>/dev/null | col -bx)

    # The part of the page under its subsection "zunk-cli <command>", up to the next heading.
    subsection() {
        awk -v title="   zunk-cli $1" '$0 == title { on = 1; next } on && /^ {0,3}[^ ]/ { exit } on' <<<"$text"
    }

    help=$(LC_ALL=C "$program" --help)
    mapfile -t commands < <(help_commands "$program")
    [ ${#commands[@]} -gt 0 ] || fail "zunk-cli --help lists no commands"
    echo "commands: $(printf '[%s] ' "${commands[@]}")"
    for option in $(help_spellings "$help"); do
        grep -qE -- "(^|[ ,])$option([ ,]|$)" <<<"$(awk '/^OPTIONS/ { on = 1; next } on && /^[^ ]/ { exit } on' <<<"$text")" \
            || fail "the OPTIONS section does not list $option"
    done
    for command in "${commands[@]}"; do
        body=$(subsection "$command")
        if [ -z "$body" ]; then
            fail "the page has no subsection 'zunk-cli $command'"
            continue
        fi
        # shellcheck disable=SC2086 # a command is its words: "patch create"
        cmd_help=$(LC_ALL=C "$program" $command --help)
        for option in $(help_spellings "$cmd_help"); do
            grep -qE -- "(^|[ ,])$option([ ,]|$)" <<<"$body" || fail "zunk-cli $command: the page does not list $option"
        done
        # The examples of the help's closing text, each whole on a line of its own.
        while IFS= read -r example; do
            # shellcheck disable=SC2001 # the leading spaces of each line, not of the whole text
            grep -qxF -- "$example" <<<"$(sed 's/^ *//' <<<"$body")" \
                || fail "zunk-cli $command: the page does not show the example '$example' on a line of its own"
        done < <(awk '/^$/ { after = 1; next } after && /^  zunk-cli / { sub(/^ +/, ""); print }' <<<"$cmd_help")
        usage=$(sed -n 's/^Usage: [^ ]* //p' <<<"$cmd_help" | head -n1)
        grep -qF -- "zunk-cli $usage" <<<"$body" || fail "zunk-cli $command: the page does not show 'zunk-cli $usage'"
    done
    for heading in "EXIT STATUS" "LEVEL TEXT FORMAT" "LEVEL LISTS" "SEE ALSO"; do
        grep -qx "$heading" <<<"$text" || fail "the page has no $heading section"
    done
    version=$(LC_ALL=C "$program" --version | head -n1)
    grep -qF -- "$version" <<<"$(tail -n1 <<<"$text")" || fail "the page is not of '$version'"
fi

if [ $failures -ne 0 ]; then
    exit 1
fi
echo "PASS"
