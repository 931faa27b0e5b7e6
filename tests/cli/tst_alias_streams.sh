#!/usr/bin/env bash
# A standard stream that is one of the command's own files is refused like any other name of it:
# the report or a message would land in the ROM. Standard error being one ends the run with exit
# status 2 and nothing written anywhere, as even the refusal would go into that file. A file to be
# replaced that is a standard stream is refused too. The null device, a pipe and another file are
# no files of the command.
# Usage: tst_alias_streams.sh <zunk-cli>
set -uo pipefail

cli=$(realpath "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/zunk-alias-streams.XXXXXX")
# shellcheck source=tests/common/cli_test.sh
source "$(dirname "$(realpath "$0")")/../common/cli_test.sh"

# The fixture: two synthetic ROMs, the patch between them, level 5 of b.nes as text and a file
# to replace.
fixture=$work/fixture
mkdir "$fixture"
rom() { { printf 'NES\032\010\010\000\000\000\000\000\000\000\000\000\000'; head -c 54528 /dev/urandom; } >"$1"; }
rom "$fixture/a.nes"
rom "$fixture/b.nes"
"$cli" patch create "$fixture/a.nes" "$fixture/b.nes" -o "$fixture/p.ips" >/dev/null || exit 1
"$cli" export "$fixture/b.nes" 5 -o "$fixture/l5.txt" >/dev/null || exit 1
echo "an old picture" >"$fixture/old.png"
listing() { (cd "$1" && find . -type f -print0 | sort -z | xargs -0 sha256sum); }
before=$(listing "$fixture")

# command | redirections | exit status | what standard error says ("" for nothing at all)
cases=(
    "render a.nes 1 -o -|1<>a.nes|2|standard output: is a.nes, which this command reads"
    "export a.nes 5 -o -|>>a.nes|2|standard output: is a.nes"
    "info a.nes|1<>a.nes|2|standard output: is a.nes"
    "info a.nes --json|>>a.nes|2|standard output: is a.nes"
    "diff a.nes b.nes|>>b.nes|2|standard output: is b.nes"
    "patch info p.ips a.nes|>>p.ips|2|standard output: is p.ips"
    "patch apply a.nes p.ips -o c.nes|>>p.ips|2|standard output: is p.ips"
    "patch create a.nes b.nes -o q.ips|1<>b.nes|2|standard output: is b.nes"
    "import a.nes 5 l5.txt --force|>>a.nes|2|standard output: is a.nes"
    "import a.nes 5 l5.txt --force|>>l5.txt|2|standard output: is l5.txt"
    "import a.nes 5 - -f txt --force|<a.nes|2|standard input: is the ROM itself"
    "info a.nes|2>>a.nes|2|"
    "render a.nes 1 -o pic.png|2<>a.nes|2|"
    "import a.nes 5 l5.txt --force|2>>a.nes|2|"
    "patch apply a.nes p.ips -o c.nes|2>>p.ips|2|"
    "render a.nes 1 -o old.png --force|1<>old.png|2|old.png: is this command's standard output"
    "export a.nes 5 -o l5.txt --force|>>l5.txt|2|l5.txt: is this command's standard output"
    "patch apply a.nes p.ips -o old.png --force|2>>old.png|2|"
    "render a.nes 1 -o -|>/dev/null|0|"
    "render a.nes 1 -o -|>new.png|0|"
    "export a.nes 5 -o -|2>/dev/null >x.txt|0|"
    "info a.nes|</dev/null 2>&1 >/dev/null|0|"
)

n=0
for row in "${cases[@]}"; do
    IFS='|' read -r words redirect expected message <<<"$row"
    n=$((n + 1))
    dir=$work/run$n
    cp -a "$fixture" "$dir"
    # The redirections are shell syntax: the command runs through eval, in its folder, where
    # standard error is also kept when it is not redirected.
    (cd "$dir" && eval "\"\$cli\" $words $redirect") 2>"$work/err.txt" | cat >"$work/out.txt"
    status=${PIPESTATUS[0]}
    err=$(cat "$work/err.txt")
    [ "$status" -eq "$expected" ] || fail "$words $redirect: exit $status, not $expected: $err"
    if [ "$expected" -ne 0 ]; then
        [ "$(listing "$dir")" = "$before" ] || fail "$words $redirect: the files changed"
        [ -s "$work/out.txt" ] && fail "$words $redirect: wrote to standard output"
        if [ -z "$message" ]; then
            [ -z "$err" ] || fail "$words $redirect: said '$err', not nothing"
        else
            grep -qF "zunk-cli: $message" <<<"$err" || fail "$words $redirect: said '$err', not '$message'"
        fi
    fi
done

zunk_test_end
echo "standard streams that are the command's files are refused"
