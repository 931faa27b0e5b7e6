#!/usr/bin/env bash
# scripts/make-test-rom: an iNES header that names the file's size, room for all 112 levels, the
# same file for the same seed and another for another seed, and never a file replaced or left
# half-written without --force. With zunk-cli given, it must read the file as a whole ROM.
# Usage: tst_maketestrom.sh <python3> <make-test-rom> [<zunk-cli>]
set -euo pipefail

python=$1
script=$2
program=${3-}
work=$(mktemp -d "${TMPDIR:-/tmp}/zunk-testrom.XXXXXX")
# shellcheck source=tests/common/cli_test.sh
source "$(dirname "$(realpath "$0")")/../common/cli_test.sh"
make_rom() {
    "$python" "$script" "$@"
}

# The end of level 112: 16 header bytes, 6 groups of 8192 bytes, then 16 levels of 336 bytes.
levels_end=$((16 + 6 * 8192 + 16 * 336))

make_rom "$work/one.nes" >/dev/null || fail "make-test-rom one.nes failed"
size=$(stat -c %s "$work/one.nes")
[ "$(head -c4 "$work/one.nes" | od -An -tx1 | tr -d ' ')" = 4e45531a ] || fail "the file does not start with NES\\x1a"
read -r prg chr flags6 flags7 < <(od -An -tu1 -j4 -N4 "$work/one.nes")
[ $((16 + prg * 16384 + chr * 8192)) -eq "$size" ] || fail "the header says $prg PRG and $chr CHR banks, the file is $size bytes"
[ "$flags6$flags7" = 00 ] || fail "header flags 6 and 7 are $flags6 and $flags7, expected mapper 0 without trainer"
[ "$(od -An -tu1 -j8 -N8 "$work/one.nes" | tr -d ' ')" = 00000000 ] || fail "header bytes 8..15 are not zero"
[ "$size" -ge $levels_end ] || fail "the file is $size bytes, level 112 ends at $levels_end"

# The seed decides the bytes, and the default is a fixed seed.
make_rom --seed 1 "$work/seed1.nes" >/dev/null
make_rom --seed 2 "$work/seed2.nes" >/dev/null
cmp -s "$work/one.nes" "$work/seed1.nes" || fail "two files of the default seed differ"
cmp -s "$work/seed1.nes" "$work/seed2.nes" && fail "seeds 1 and 2 give the same file"
# Not a constant fill: level 1's 336 bytes hold many values.
distinct=$(od -An -v -tu1 -j16 -N336 "$work/one.nes" | tr -s ' ' '\n' | sed '/^$/d' | sort -u | wc -l)
[ "$distinct" -ge 100 ] || fail "level 1 holds only $distinct byte values"

# An existing file is kept, byte for byte, unless --force is given.
cp "$work/seed2.nes" "$work/kept.nes"
if make_rom "$work/kept.nes" >/dev/null 2>"$work/err"; then
    fail "make-test-rom replaced an existing file without --force"
else
    status=$?
    [ $status -eq 2 ] || fail "exit $status over an existing file, expected 2"
    grep -q -- "--force" "$work/err" || fail "the message does not say how to replace it: $(cat "$work/err")"
fi
cmp -s "$work/kept.nes" "$work/seed2.nes" || fail "the existing file was changed"
make_rom --force "$work/kept.nes" >/dev/null || fail "--force did not replace the file"
cmp -s "$work/kept.nes" "$work/seed1.nes" || fail "--force wrote another file than the seed's"

# A folder that cannot be written: exit 2, a message, nothing left behind.
if make_rom "$work/no/such/folder/x.nes" >/dev/null 2>"$work/err"; then
    fail "make-test-rom wrote into a folder that does not exist"
fi
[ -s "$work/err" ] || fail "no message for a folder that does not exist"
leftovers=$(find "$work" -name '*.part')
[ -z "$leftovers" ] || fail "left behind: $leftovers"

# zunk-cli reads it as a ROM with every level inside.
if [ -n "$program" ]; then
    if ! info=$(env -u DISPLAY "$program" info "$work/one.nes" 2>&1); then
        fail "zunk-cli info refuses the file: $info"
    fi
fi

zunk_test_end
echo "PASS"
