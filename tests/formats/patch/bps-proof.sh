#!/usr/bin/env bash
# Proves zunk-cli's BPS patches against the npm package `bps`, a BPS tool written elsewhere:
# its apply of ZUNK's patch gives MODIFIED byte for byte, its verify accepts ZUNK's patch, and
# ZUNK's apply of the patch its create makes gives MODIFIED too. Pairs of synthetic ROMs: one
# level edited, several edits with a moved block, a grown and a cut file, and a 4 MiB file.
# usage: bps-proof.sh ZUNK_CLI BPS_CLI
set -euo pipefail
zunk=$1
bps=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Writes original.nes and modified.nes for one kind of edit: a 16-byte header and seeded bytes.
make_pair() {
    python3 - "$work" "$1" <<'PY'
import random, sys
work, kind = sys.argv[1], sys.argv[2]
rng = random.Random(kind)
size = 4 * 1024 * 1024 + 16 if kind == "large" else 16 + 131072 + 65536
original = bytearray(rng.getrandbits(8) for _ in range(size))
original[0:6] = b"NES\x1a\x08\x08"
modified = bytearray(original)
def level(n):
    return 16 + 8192 * ((n - 1) // 16) + 336 * ((n - 1) % 16)
if kind == "one-level":
    for i in range(336):
        if rng.random() < 0.2:
            modified[level(5) + i] = rng.getrandbits(8)
elif kind == "several":
    for n in (1, 17, 60, 112):
        modified[level(n):level(n) + 336] = bytes(rng.getrandbits(8) for _ in range(336))
    block = modified[20000:30000]
    del modified[20000:30000]
    modified[90000:90000] = block
    modified[150000:150100] = b"\x00" * 100
elif kind == "grown":
    modified += bytes(b"NES"[i % 3] for i in range(5000))
elif kind == "cut":
    del modified[100000:]
elif kind == "large":
    for _ in range(300):
        at = rng.randrange(len(modified) - 64)
        modified[at:at + rng.randrange(1, 64)] = bytes(rng.getrandbits(8) for _ in range(63))[: rng.randrange(1, 64)]
open(f"{work}/original.nes", "wb").write(original)
open(f"{work}/modified.nes", "wb").write(modified)
PY
}

failed=0
fail() {
    echo "bps proof, $kind: $*" >&2
    failed=1
}

for kind in one-level several grown cut large; do
    make_pair "$kind"
    rm -f "$work"/*.bps "$work"/out-*
    "$zunk" patch create "$work/original.nes" "$work/modified.nes" -o "$work/zunk.bps" >/dev/null
    # verify prints its verdict and exits 0 either way; only the text tells.
    verdict=$("$bps" verify "$work/zunk.bps" 2>&1 || true)
    if [[ $verdict != *"is valid"* || $verdict == *invalid* ]]; then
        fail "the bps CLI's verify refuses ZUNK's patch: $verdict"
    fi
    "$bps" apply "$work/zunk.bps" "$work/original.nes" "$work/out-bps.nes" >/dev/null 2>&1 || fail "the bps CLI's apply failed"
    cmp -s "$work/out-bps.nes" "$work/modified.nes" || fail "the bps CLI's apply of ZUNK's patch is not MODIFIED"
    "$bps" create "$work/original.nes" "$work/modified.nes" "$work/npm.bps" >/dev/null 2>&1 || fail "the bps CLI's create failed"
    "$zunk" patch apply "$work/original.nes" "$work/npm.bps" -o "$work/out-zunk.nes" >/dev/null || fail "ZUNK's apply of the bps CLI's patch failed"
    cmp -s "$work/out-zunk.nes" "$work/modified.nes" || fail "ZUNK's apply of the bps CLI's patch is not MODIFIED"
    echo "bps proof, $kind: ZUNK's patch $(stat -c %s "$work/zunk.bps") bytes, the bps CLI's $(stat -c %s "$work/npm.bps") bytes"
done
if [ "$failed" -eq 0 ]; then
    echo "bps proof: passed"
fi
exit "$failed"
