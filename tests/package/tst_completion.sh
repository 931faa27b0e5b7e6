#!/usr/bin/env bash
# The bash completion of zunk-cli, driven as bash drives it (COMP_WORDS, COMP_CWORD) against the
# built program: every command and every option its --help lists is offered, a group of commands
# offers its own, an option's fixed values are offered after it, ROM arguments offer .nes files and
# patch arguments .ips and .bps files in either case, and folders; level lists complete their last
# item.
# Usage: tst_completion.sh <zunk-cli> <completion file>. Exit 77 (skipped) without bash-completion.
set -euo pipefail
source "$(dirname "$0")/help_text.sh"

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
touch "$work/a.nes" "$work/B.NES" "$work/notes.txt" "$work/p.ips" "$work/Q.BPS"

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

# expect <line> <word...>: every word is among what the line offers.
expect() {
    local line=$1 word got
    shift
    got=$(offered "$line")
    for word in "$@"; do
        grep -qxF -- "$word" <<<"$got" || fail "'$line' does not offer '$word' (offers: ${got//$'\n'/ })"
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

help=$(LC_ALL=C "$program" --help)
mapfile -t top_commands < <(help_subcommands "$help")
mapfile -t commands < <(help_commands "$program")
[ ${#top_commands[@]} -gt 0 ] || fail "zunk-cli --help lists no commands"
echo "commands: $(printf '[%s] ' "${commands[@]}")"

expect "zunk-cli " "${top_commands[@]}"
refuse "zunk-cli " --help
mapfile -t top < <(help_spellings "$help")
expect "zunk-cli -" "${top[@]}"

# filler <positional name>: a word that stands for a given positional argument on a command line.
filler() {
    case $1 in
        LEVEL*) echo 5 ;;
        PATCH*) echo p.ips ;;
        *) echo a.nes ;;
    esac
}

for command in "${commands[@]}"; do
    # shellcheck disable=SC2086 # a command is its words: "patch create"
    cmd_help=$(LC_ALL=C "$program" $command --help)
    mapfile -t opts < <(help_spellings "$cmd_help")
    [ ${#opts[@]} -gt 0 ] || fail "zunk-cli $command --help lists no options"
    expect "zunk-cli $command -" "${opts[@]}"

    # A group offers its own commands, and none of the top level's that it does not have.
    mapfile -t subs < <(help_subcommands "$cmd_help")
    if [ ${#subs[@]} -gt 0 ]; then
        expect "zunk-cli $command " "${subs[@]}"
        for name in "${top_commands[@]}"; do
            grep -qxF -- "$name" <<<"$(printf '%s\n' "${subs[@]}")" || refuse "zunk-cli $command " "$name"
        done
        continue
    fi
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
    done < <(help_section "$cmd_help" "Options:" | grep -E '^ +-[^ ]+ [^ ]*\{')

    # Each positional by what its name says it takes, with the ones before it given.
    line="zunk-cli $command"
    while read -r positional; do
        case $positional in
            ROM* | *ROM | A | B | ORIGINAL | MODIFIED)
                expect "$line " a.nes B.NES levels
                refuse "$line " notes.txt p.ips "${top_commands[@]}"
                ;;
            PATCH*)
                expect "$line " p.ips Q.BPS levels
                refuse "$line " notes.txt a.nes
                ;;
            LEVEL*)
                expect "$line " all 1 112
                expect "$line 1" 1 10 112
                refuse "$line 1" 113 all 2
                expect "$line 3,7,9-1" 3,7,9-1 3,7,9-12 3,7,9-112
                refuse "$line 3,7,9-1" 3,7,9-2
                ;;
            *FOLDER* | *DIR*)
                expect "$line " levels
                refuse "$line " notes.txt
                ;;
            *)
                expect "$line " notes.txt a.nes levels
                ;;
        esac
        line="$line $(filler "$positional")"
    done < <(help_section "$cmd_help" "Positionals:" | awk '/^  [^ -]/ { print $1 }')
done

# A value that is neither a path nor listed by the help gets no file names; an output file does.
if grep -qxF -- --encoding <<<"$(help_spellings "$(LC_ALL=C "$program" export --help)")"; then
    refuse "zunk-cli export a.nes 5 --encoding " notes.txt a.nes levels
fi
expect "zunk-cli export a.nes 5 -o " notes.txt a.nes levels

# The formats each --format option offers: those its help describes, and no file names.
# command | option spellings | formats
while IFS='|' read -r command spellings formats; do
    # shellcheck disable=SC2086 # a command is its words: "patch create"
    if ! cmd_help=$(LC_ALL=C "$program" $command --help 2>/dev/null); then
        fail "zunk-cli $command is not a command"
        continue
    fi
    for name in $spellings; do
        if ! grep -qxF -- "$name" <<<"$(help_spellings "$cmd_help")"; then
            fail "zunk-cli $command has no option $name"
            continue
        fi
        # shellcheck disable=SC2086
        expect "zunk-cli $command $name " $formats
        refuse "zunk-cli $command $name " a.nes notes.txt levels
        # shellcheck disable=SC2046 # the formats that begin with t, one word each
        expect "zunk-cli $command a.nes $name t" $(tr ' ' '\n' <<<"$formats" | grep '^t')
    done
done <<'TABLE'
export|-f --format|txt bin png tmx tmj
import|-f --format|txt bin tmx tmj
patch create|--format|ips bps
TABLE

if [ $failures -ne 0 ]; then
    exit 1
fi
echo "PASS"
