#!/usr/bin/env bash
# A signal during an export that replaces a set (--force) on exFAT through FUSE, which cannot swap
# two names: the files already replaced cannot get their old bytes back, so the message must list
# exactly those that now hold the new bytes, every other file must be as before, and no temporary
# file may stay. SIGINT, SIGTERM and SIGHUP, each at a few moments of the run, slowed by strace.
# Skipped, with one line, without root, strace, exfat-fuse, /dev/fuse or a loop device.
# usage: tst_signals_exfat.sh ZUNK_CLI
set -uo pipefail
zunk=$(realpath "$1")
skip() {
    echo "Skipped: $1, so no export is interrupted on exFAT"
    exit 77
}
[ "$(id -u)" -eq 0 ] || skip "mounting needs root"
for tool in strace mkfs.exfat mount.exfat-fuse losetup; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
[ -c /dev/fuse ] || skip "there is no /dev/fuse"
strace -f -o /dev/null true 2>/dev/null || skip "strace may not trace here"
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 # no leak search under ptrace

work=$(mktemp -d)
loop=
cleanup() {
    umount "$work/m" 2>/dev/null || umount -l "$work/m" 2>/dev/null
    [ -z "$loop" ] || losetup -d "$loop" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1
if ! truncate -s 32M exfat.img || ! mkfs.exfat exfat.img >/dev/null 2>&1; then
    skip "mkfs.exfat failed"
fi
loop=$(losetup -f --show exfat.img 2>/dev/null) || skip "no loop device is free"
mkdir m
mount.exfat-fuse "$loop" m >/dev/null 2>&1 || skip "mount.exfat-fuse failed"

python3 - <<'PY'
import random
for seed, name in ((1, "a.nes"), (2, "b.nes")):
    rng = random.Random(seed)
    rom = bytearray(rng.getrandbits(8) for _ in range(16 + 131072 + 65536))
    rom[0:6] = b"NES\x1a\x08\x08"
    open(name, "wb").write(rom)
PY
"$zunk" export a.nes 1-40 -o old >/dev/null
"$zunk" export b.nes 1-40 -o new >/dev/null

# One run into m/set (a copy of old), its renames slowed; $1 is the signal, $2 the moment in ms
# (none: not sent). Leaves the exit status in `status` and the message in err.
run() {
    rm -rf m/set pid && cp -r old m/set
    strace -f -o /dev/null -e inject=renameat:delay_enter=10000 -e inject=renameat2:delay_enter=10000 \
        env --default-signal=INT sh -c 'echo $$ >pid; exec "$@"' sh \
        "$zunk" export b.nes 1-40 -o m/set --force >/dev/null 2>err &
    local job=$!
    if [ -n "${2:-}" ]; then
        until [ -s pid ]; do sleep 0.005; done
        sleep "$(printf '%d.%03d' $(($2 / 1000)) $(($2 % 1000)))"
        kill -s "$1" "$(cat pid)" 2>/dev/null
    fi
    status=0
    wait "$job" 2>/dev/null || status=$?
}

failures=0
fail() {
    echo "FAIL $*"
    failures=$((failures + 1))
}
began=$(date +%s%N)
run
took=$((($(date +%s%N) - began) / 1000000))
if [ "$status" -ne 0 ] || ! diff -r m/set new >/dev/null; then
    fail "the export without a signal: exit $status, $(cat err)"
fi

listed_some=0
for signal in INT TERM HUP; do
    for part in 3 5 7; do
        moment=$((took * part / 10))
        run "$signal" "$moment"
        what="SIG$signal after $moment ms: exit $status"
        message=$(cat err)
        # Which files now hold the new bytes, and which the message names.
        changed=$(cd m/set && for f in *; do cmp -s "$f" "../../old/$f" || echo "m/set/$f"; done)
        listed=$(sed -n 's/.*could not keep the files they replaced: //p' err | tr -d '\n' | sed 's/, /\n/g')
        if [ "$status" -eq 0 ]; then
            diff -r m/set new >/dev/null || fail "$what, yet not the new set"
        elif [ "$status" -ne $((128 + $(kill -l "$signal"))) ]; then
            fail "$what: $message"
        elif [ -n "$message" ] && [[ $message != "zunk-cli: m/set: interrupted by SIG$signal; "* ]]; then
            fail "$what, message: $message"
        elif [ "$changed" != "$listed" ]; then
            fail "$what: changed [$changed], listed [$listed]"
        fi
        [ -n "$listed" ] && listed_some=$((listed_some + 1))
        leftovers=$(find m/set -name '.*' | head -3)
        [ -z "$leftovers" ] || fail "$what: temporary files left: $leftovers"
    done
done
echo "9 runs; $listed_some listed the files that stayed"
[ "$listed_some" -gt 0 ] || fail "no signal landed among the renames"
[ "$failures" -eq 0 ]
