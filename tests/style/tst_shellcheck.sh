#!/usr/bin/env bash
# Every shell script of the tree passes shellcheck, with the settings of .shellcheckrc at the
# root: the files named *.sh, those whose first line starts sh or bash, and those whose opening
# comment tells shellcheck their shell (a file that is sourced and never run, as the bash
# completion, has no first line to say it). Skipped, with one line, where the tool is missing.
# Usage: tst_shellcheck.sh <source root>
set -euo pipefail

root=$1
# shellcheck source=source_files.sh
source "$(dirname "$0")/source_files.sh"

if ! command -v shellcheck >/dev/null 2>&1; then
    echo "Skipped: shellcheck is not installed, so the shell scripts are not checked"
    exit 77
fi

# declares_shell <file>: a "# shellcheck shell=sh" or "=bash" line among the comment lines the
# file begins with.
declares_shell() {
    sed -n '/^#/!q; /^# *shellcheck  *shell=\(ba\)\{0,1\}sh *$/{p;q;}' "$1" 2>/dev/null | grep -q .
}

scripts=()
while IFS= read -r file; do
    case $file in
    *.sh) scripts+=("$file") ;;
    *)
        if head -n 1 "$root/$file" 2>/dev/null | grep -qE '^#! *(/usr)?/bin/(env +)?(ba)?sh( |$)' \
            || declares_shell "$root/$file"; then
            scripts+=("$file")
        fi
        ;;
    esac
done < <(zunk_source_files "$root")
if [ ${#scripts[@]} -eq 0 ]; then
    echo "FAIL: no shell script found under $root" >&2
    exit 1
fi

cd "$root"
if shellcheck "${scripts[@]}" >&2; then
    echo "PASS: ${#scripts[@]} shell scripts clean under shellcheck $(shellcheck --version | sed -n 's/^version: //p')"
    exit 0
fi
echo "FAIL: shellcheck finds the faults above" >&2
exit 1
