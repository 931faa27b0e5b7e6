#!/usr/bin/env bash
# Names that file systems number apart although they are one file: a case alias on exFAT and FAT
# through FUSE, a bindfs view and an overlay. Every command that writes a file is pointed at the
# ROM under its other name with --force, or has its standard output opened there, and must refuse
# (exit 2) and leave the ROM as it was; a file beside it is still written, and so is a look-alike
# of other bytes.
# Usage: tst_alias_filesystems.sh <zunk-cli>. Each file system is skipped, with a line saying why,
# when its tool, /dev/fuse, a loop device or the kernel's support is missing.
set -uo pipefail

cli=$(realpath "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/zunk-alias.XXXXXX")
mounts=()
loops=()
cleanup() {
    local i
    for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
        umount "${mounts[i]}" 2>/dev/null || umount -l "${mounts[i]}" 2>/dev/null
    done
    for loop in "${loops[@]}"; do losetup -d "$loop" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1

if [ "$(id -u)" -ne 0 ]; then
    echo "skip: mounting file systems needs root"
    exit 77
fi

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
tested=0

# A synthetic ROM (a header and seeded bytes, enough for every level), another with one byte
# changed, and an IPS patch of one byte.
{ printf 'NES\032\010\010\000\000\000\000\000\000\000\000\000\000'; head -c 54528 /dev/urandom; } >rom.bin
cp rom.bin other.nes
# One byte other than the ROM's, whatever the random byte there is.
byte=$(od -An -tu1 -j100 -N1 rom.bin | tr -d ' ')
printf '%b' "\\$(printf '%03o' $((255 - byte)))" | dd of=other.nes bs=1 seek=100 conv=notrunc status=none
printf 'PATCH\000\000\020\000\001\102EOF' >one.ips

# Each check says why it fails: a tool that is missing, a step that did not work.
need() {
    local tool
    for tool; do
        command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed"; return 1; }
    done
    [ -c /dev/fuse ] || { echo "no /dev/fuse"; return 1; }
}
try() {
    "$@" >/dev/null 2>&1 || { echo "$1 failed"; return 1; }
}

# Each file system mounts itself under $1 and sets: in (the folder the ROM is read from) and out
# (the same folder under the other names); `upper` says whether the names differ by case.
# It prints why it cannot and fails when something is missing.
mount_exfat() {
    need mkfs.exfat mount.exfat-fuse losetup || return 1
    try truncate -s 8M exfat.img || return 1
    try mkfs.exfat exfat.img || return 1
    local loop
    loop=$(losetup -f --show exfat.img 2>/dev/null) || { echo "no loop device"; return 1; }
    loops+=("$loop")
    mkdir -p "$1"
    try mount.exfat-fuse "$loop" "$1" || return 1
    mounts+=("$1")
    in=$1 out=$1 upper=1
}
mount_vfat() {
    need mkfs.vfat fusefat || return 1
    try truncate -s 8M vfat.img || return 1
    try mkfs.vfat vfat.img || return 1
    mkdir -p "$1"
    try fusefat -o rw+ vfat.img "$1" || return 1
    mounts+=("$1")
    in=$1 out=$1 upper=1
}
mount_bindfs() {
    need bindfs || return 1
    mkdir -p "$1/real" "$1/view"
    try bindfs "$1/real" "$1/view" || return 1
    mounts+=("$1/view")
    in=$1/view out=$1/real upper=0
}
mount_overlay() {
    grep -qw overlay /proc/filesystems || modprobe overlay 2>/dev/null
    grep -qw overlay /proc/filesystems || { echo "the kernel has no overlay file system"; return 1; }
    mkdir -p "$1/lower" "$1/upper" "$1/work" "$1/ovl"
    mount -t overlay overlay -o "lowerdir=$1/lower,upperdir=$1/upper,workdir=$1/work" "$1/ovl" 2>/dev/null ||
        { echo "mounting an overlay failed"; return 1; }
    mounts+=("$1/ovl")
    in=$1/ovl out=$1/lower upper=0
}

# The commands, each reading NAME and writing its other name OTHER (IN and OUT are the folders).
commands=(
    "render IN/game.nes 1 -o OUT/OTHER.nes --force"
    "export IN/game.txt 5 -o OUT/OTHER.txt --force"
    "patch apply IN/game.nes $work/one.ips -o OUT/OTHER.nes --force"
    "patch create IN/game.nes $work/other.nes -o OUT/OTHER.nes --format ips --force"
    "patch create $work/other.nes IN/game.nes -o OUT/OTHER.nes --format bps --force"
)

for fs in exfat vfat bindfs overlay; do
    if ! mount_"$fs" "$work/$fs" >reason.txt 2>&1; then
        echo "skip $fs: $(head -n 1 reason.txt)"
        continue
    fi
    tested=$((tested + 1))
    # Put there once: an overlay is not told of changes to its lower folder while mounted.
    cp rom.bin "$out/game.nes"
    cp rom.bin "$out/game.txt"
    [ "$upper" = 1 ] && other=GAME || other=game
    if [ "$upper" = 1 ] && [ ! -e "$out/GAME.NES" ]; then
        fail "$fs: GAME.NES is no name of game.nes here, so nothing is tested"
        continue
    fi
    for command in "${commands[@]}"; do
        name=${command#* IN/}
        name=${name%% *} # game.nes or game.txt
        words=${command//IN/$in}
        words=${words//OUT/$out}
        words=${words//OTHER/$other}
        # shellcheck disable=SC2086 # the words of the command
        "$cli" $words >out.txt 2>err.txt
        status=$?
        [ "$status" -eq 2 ] || fail "$fs: zunk-cli $words: exit $status, not 2: $(cat err.txt)"
        grep -q "nothing was written\|ROM itself\|one of the ROMs" err.txt ||
            fail "$fs: zunk-cli $words said: $(cat err.txt)"
        if ! cmp -s rom.bin "$out/$name"; then
            fail "$fs: zunk-cli $words changed the ROM"
            cp rom.bin "$out/$name"
        fi
    done
    # Standard output opened on the other name is the ROM too.
    "$cli" render "$in/game.nes" 1 -o - 1<>"$out/$other.nes" 2>err.txt
    status=$?
    [ "$status" -eq 2 ] || fail "$fs: render -o - 1<>$other.nes: exit $status, not 2: $(cat err.txt)"
    if ! cmp -s rom.bin "$out/game.nes"; then
        fail "$fs: render -o - 1<>$other.nes changed the ROM"
        cp rom.bin "$out/game.nes"
    fi
    # Beside it a file is written; a look-alike of other bytes (same size and time) is replaced.
    "$cli" render "$in/game.nes" 1 -o "$out/picture.png" --force 2>err.txt || fail "$fs: render beside: $(cat err.txt)"
    cp other.nes "$out/twin.nes"
    touch -r "$out/game.nes" "$out/twin.nes"
    "$cli" patch apply "$in/game.nes" one.ips -o "$out/twin.nes" --force >/dev/null 2>err.txt ||
        fail "$fs: a look-alike of other bytes was refused: $(cat err.txt)"
    cmp -s rom.bin "$out/game.nes" || fail "$fs: the ROM changed beside"
    # New names are taken there too, where the file system has no hard links (FAT).
    "$cli" export "$in/game.nes" 5-6 -o "$out/fresh" >/dev/null 2>err.txt ||
        fail "$fs: export into a new folder: $(cat err.txt)"
    if [ ! -f "$out/fresh/level-005.txt" ] || [ ! -f "$out/fresh/level-006.txt" ]; then
        fail "$fs: export into a new folder left $(ls "$out/fresh" 2>&1)"
    fi
done

[ "$failures" -eq 0 ] || exit 1
[ "$tested" -gt 0 ] || exit 77
echo "aliases refused and new names taken on $tested file systems"
