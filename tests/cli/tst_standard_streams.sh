#!/usr/bin/env bash
# Every command with standard input, output or error closed: the stream is opened on /dev/null,
# so the files it opens never take the stream's number. Each case runs twice in a fresh copy of
# the same folder, once with all streams open and once with one closed; the files afterwards and
# the exit status must be the same, whatever the command writes to the stream.
# Usage: tst_standard_streams.sh <python3> <make-test-rom> <zunk-cli>
set -euo pipefail

python=$1
make_rom=$2
zunk=$(realpath "$3")
work=$(mktemp -d "${TMPDIR:-/tmp}/zunk-streams.XXXXXX")
# shellcheck source=tests/common/cli_test.sh
source "$(dirname "$(realpath "$0")")/../common/cli_test.sh"

# The fixture: two ROMs that differ, the patch between them, level 6 of a.nes and level 5 of b.nes
# (not what a.nes holds there: importing it is refused as a file made before the level changed).
fixture=$work/fixture
mkdir "$fixture"
"$python" "$make_rom" --seed 1 "$fixture/a.nes" >/dev/null
"$python" "$make_rom" --seed 2 "$fixture/b.nes" >/dev/null
"$zunk" patch create "$fixture/a.nes" "$fixture/b.nes" -o "$fixture/p.ips" >/dev/null
"$zunk" export "$fixture/a.nes" 6 -o "$fixture/l6.txt" >/dev/null
"$zunk" export "$fixture/b.nes" 5 -o "$fixture/b5.txt" >/dev/null

# Each case: a command line run inside the folder, as words separated by spaces.
cases=(
    "info a.nes"
    "info a.nes --json"
    "export a.nes 5 -o -"
    "export a.nes 1-3 -o out"
    "render a.nes 1-2 -o -"
    "render a.nes 1 -o pic.png"
    "diff a.nes b.nes"
    "diff a.nes a.nes"
    "patch info p.ips"
    "patch info p.ips a.nes"
    "patch create a.nes b.nes -o q.ips"
    "patch apply a.nes p.ips -o c.nes"
    "import a.nes 5 l6.txt --as-level"
    "import a.nes 5 l6.txt --as-level --dry-run"
    "import a.nes 5 b5.txt --dry-run"
    "import a.nes 5 - -f txt"
    "info none.nes"
)

# run <folder> <closed fd or "none"> <words...>: the exit status, standard input /dev/null when open.
run() {
    local dir=$1 closed=$2
    shift 2
    local status=0
    case $closed in
    none) (cd "$dir" && timeout 60 "$zunk" "$@" </dev/null >/dev/null 2>&1) || status=$? ;;
    0) (cd "$dir" && timeout 60 "$zunk" "$@" <&- >/dev/null 2>&1) || status=$? ;;
    1) (cd "$dir" && timeout 60 "$zunk" "$@" </dev/null >&- 2>/dev/null) || status=$? ;;
    2) (cd "$dir" && timeout 60 "$zunk" "$@" </dev/null >/dev/null 2>&-) || status=$? ;;
    esac
    echo "$status"
}

# Every file of a folder with its checksum, so two runs' folders can be compared.
listing() {
    (cd "$1" && find . -type f -print0 | sort -z | xargs -0 sha256sum)
}

for line in "${cases[@]}"; do
    read -r -a words <<<"$line"
    reference=$work/reference
    rm -rf "$reference"
    cp -a "$fixture" "$reference"
    expected=$(run "$reference" none "${words[@]}")
    [ "$expected" -le 2 ] || fail "$line: exit status $expected with every stream open"
    for fd in 0 1 2; do
        trial=$work/closed
        rm -rf "$trial"
        cp -a "$fixture" "$trial"
        status=$(run "$trial" "$fd" "${words[@]}")
        [ "$status" = "$expected" ] || fail "$line, descriptor $fd closed: exit status $status, not $expected"
        if [ "$(listing "$trial")" != "$(listing "$reference")" ]; then
            fail "$line, descriptor $fd closed: the files differ from a run with it open:" \
                "$(diff <(listing "$reference") <(listing "$trial") | head -6 || true)"
        fi
    done
done

# All three closed at once: the ROM stays whole and the command still succeeds.
cp -a "$fixture" "$work/all"
status=0
(cd "$work/all" && timeout 60 "$zunk" diff a.nes b.nes <&- >&- 2>&-) || status=$?
[ "$status" = 1 ] || fail "diff with every stream closed: exit status $status, not 1"
cmp -s "$fixture/a.nes" "$work/all/a.nes" || fail "diff with every stream closed changed a.nes"

zunk_test_end
echo "every command with each standard stream closed: the same files and exit status"
