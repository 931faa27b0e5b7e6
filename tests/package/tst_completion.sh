#!/usr/bin/env bash
# The bash completion of zunk-cli, driven as bash drives it (COMP_WORDS, COMP_CWORD) against the
# built program: every command and every option its --help lists is offered, an option's fixed
# values are offered after it, ROM arguments offer .nes files in either case and folders, level
# lists complete their last item.
# Usage: tst_completion.sh <zunk-cli> <completion file>. Exit 77 (skipped) without bash-completion.
set -euo pipefail

program=$1
completion=$2
framework=/usr/share/bash-completion/bash_completion
if [ ! -r "$framework" ]; then
    echo "skipped: bash-completion is not installed ($framework)"
    exit 77
fi
unset DISPLAY QT_QPA_PLATFORM

work=$(mktemp -d "${TMPDIR:-/tmp}/zunk-completion.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/levels"
touch "$work/a.nes" "$work/B.NES" "$work/notes.txt"

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# offered <line>: what the completion offers at the end of a command line, one per line.
offered() {
    (cd "$work" && bash --norc --noprofile -c '
        source "$1" && source "$2" || exit 3
        line="$4 ${3#* }"
        read -ra COMP_WORDS <<<"$line"
        [[ $line == *" " ]] && COMP_WORDS+=("")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        COMP_LINE=$line COMP_POINT=${#line}
        _zunk_cli "$4" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
        printf "%s\n" "${COMPREPLY[@]}"
    ' bash "$framework" "$completion" "$1" "$program")
}

# section <help text> <title>: the lines under one heading of a --help text.
section() {
    awk -v title="$2" '$0 == title { on = 1; next } on && /^[^ ]/ { exit } on' <<<"$1"
}

# expect <line> <word...>: every word is among what the line offers.
expect() {
    local line=$1 word got
    shift
    got=$(offered "$line")
    for word in "$@"; do
        grep -qxF -- "$word" <<<"$got" || fail "'$line' does not offer '$word' (offers: $(echo $got))"
    done
}

# refuse <line> <word...>: no word is among what the line offers.
refuse() {
    local line=$1 word got
    shift
    got=$(offered "$line")
    for word in "$@"; do
        if grep -qxF -- "$word" <<<"$got"; then fail "'$line' offers '$word'"; fi
    done
}

# The spellings of the options in the Options section of a help text, found independently of the
# completion: every -x and --long at the start of an entry, with comma-joined spellings split.
spellings() {
    section "$1" "Options:" | grep -E '^ +-' | awk '{ print $1 }' | tr ',' '\n' | sed 's/=.*//'
}

help=$(LC_ALL=C "$program" --help)
mapfile -t commands < <(section "$help" "Subcommands:" | awk '/^  [^ ]/ { print $1 }')
[ ${#commands[@]} -gt 0 ] || fail "zunk-cli --help lists no commands"
echo "commands: ${commands[*]}"

expect "zunk-cli " "${commands[@]}"
refuse "zunk-cli " --help
mapfile -t top < <(spellings "$help")
expect "zunk-cli -" "${top[@]}"

for command in "${commands[@]}"; do
    cmd_help=$(LC_ALL=C "$program" "$command" --help)
    mapfile -t opts < <(spellings "$cmd_help")
    [ ${#opts[@]} -gt 0 ] || fail "zunk-cli $command --help lists no options"
    expect "zunk-cli $command -" "${opts[@]}"
    # After the options too, and with the command's first positional already given.
    expect "zunk-cli $command a.nes -" "${opts[@]}"

    # Options with a fixed set of values, e.g. "-f,--format TEXT:{txt,bin,png}".
    while IFS= read -r entry; do
        names=$(awk '{ print $1 }' <<<"$entry")
        values=$(grep -oE '\{[^}]*\}' <<<"$entry" | head -n1 | tr -d '{}' | tr ',' ' ')
        for name in ${names//,/ }; do
            # shellcheck disable=SC2086
            expect "zunk-cli $command $name " $values
            # shellcheck disable=SC2086
            expect "zunk-cli $command a.nes 5 $name " $values
        done
    done < <(section "$cmd_help" "Options:" | grep -E '^ +-[^ ]+ [^ ]*\{')

    # The first positional of every command is a ROM: .nes files in either case and folders.
    first=$(section "$cmd_help" "Positionals:" | awk '/^  [^ -]/ { print $1; exit }')
    if [ -n "$first" ]; then
        expect "zunk-cli $command " a.nes B.NES levels
        refuse "zunk-cli $command " notes.txt "${commands[@]}"
    fi

    # A LEVELS positional after the ROM.
    second=$(section "$cmd_help" "Positionals:" | awk '/^  [^ -]/ { n++; if (n == 2) { print $1; exit } }')
    case $second in
        LEVEL*)
            expect "zunk-cli $command a.nes " all 1 112
            expect "zunk-cli $command a.nes 1" 1 10 112
            refuse "zunk-cli $command a.nes 1" 113 all 2
            expect "zunk-cli $command a.nes 3,7,9-1" 3,7,9-1 3,7,9-12 3,7,9-112
            refuse "zunk-cli $command a.nes 3,7,9-1" 3,7,9-2
            ;;
    esac
done

if [ $failures -ne 0 ]; then
    exit 1
fi
echo "PASS"
