# Reads zunk-cli's own --help texts, independently of the manual page and the completion that the
# tests check against them. Sourced by the tests of tests/package.
# shellcheck shell=bash

# help_section <help text> <title>: the lines under one heading ("Options:", "Subcommands:").
help_section() {
    awk -v title="$2" '$0 == title { on = 1; next } on && /^[^ ]/ { exit } on' <<<"$1"
}

# help_spellings <help text>: every -x and --long that starts an entry of the Options section,
# comma-joined spellings split.
help_spellings() {
    help_section "$1" "Options:" | grep -E '^ +-' | awk '{ print $1 }' | tr ',' '\n' | sed 's/=.*//'
}

# help_subcommands <help text>: the names under "Subcommands:".
help_subcommands() {
    help_section "$1" "Subcommands:" | awk '/^  [^ ]/ { print $1 }'
}

# help_commands <program> [<command>...]: every command below the given one, one per line as its
# words ("info", "patch", "patch create", ...), a group's commands right after the group.
help_commands() {
    local program=$1 name
    shift
    for name in $(help_subcommands "$(LC_ALL=C "$program" "$@" --help)"); do
        echo "$* $name" | sed 's/^ //'
        help_commands "$program" "$@" "$name"
    done
}
