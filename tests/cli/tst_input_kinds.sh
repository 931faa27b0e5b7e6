#!/usr/bin/env bash
# What zunk-cli opens, seen by inotify. Every input of every command that is a FIFO with no
# writer, a device or a socket is refused promptly (exit 2, the name and what it is said) without
# ever being opened; the commands that only read open their files read-only, as root and as a
# normal user who could write them, and read a ROM no one may write.
# Usage: tst_input_kinds.sh <python3> <make-test-rom> <zunk-cli>
set -euo pipefail

python=$1
make_rom=$2
zunk=$(realpath "$3")
watch=$(dirname "$(realpath "$0")")/watch_opens.py
work=$(mktemp -d "${TMPDIR:-/tmp}/zunk-kinds.XXXXXX")
chmod 755 "$work"
# shellcheck source=tests/common/cli_test.sh
source "$(dirname "$(realpath "$0")")/../common/cli_test.sh"

fixture=$work/fixture
mkdir -p "$fixture/levels" "$fixture/map"
"$python" "$make_rom" --seed 1 "$fixture/a.nes" >/dev/null
"$python" "$make_rom" --seed 2 "$fixture/b.nes" >/dev/null
"$zunk" patch create "$fixture/a.nes" "$fixture/b.nes" -o "$fixture/p.ips" >/dev/null
"$zunk" export "$fixture/a.nes" 6 -o "$fixture/l6.txt" >/dev/null
"$zunk" export "$fixture/a.nes" 5 -f tmx -o "$fixture/map/level-005.tmx" >/dev/null
cp "$fixture/l6.txt" "$fixture/levels/level-006.txt"
[ -f "$fixture/map/zunk-plain.tsx" ] || fail "export made no map/zunk-plain.tsx to stand a FIFO in for"

# Each row: the input that is made a FIFO, device or socket | the command, run inside the folder.
special_rows=(
    "f.nes|info f.nes"
    "f.nes|export f.nes 5 -o -"
    "f.nes|render f.nes 1 -o -"
    "f.nes|diff f.nes b.nes"
    "f.nes|diff a.nes f.nes"
    "f.ips|patch info f.ips"
    "f.nes|patch info p.ips f.nes"
    "f.nes|patch create f.nes b.nes -o q.ips"
    "f.nes|patch create a.nes f.nes -o q.ips"
    "f.nes|patch apply f.nes p.ips -o c.nes"
    "f.ips|patch apply a.nes f.ips -o c.nes"
    "f.nes|import f.nes 5 l6.txt --as-level"
    "f.nes|import f.nes 5 l6.txt --as-level --dry-run"
    "f.txt|import a.nes 5 f.txt"
    "f.txt|import a.nes 5 f.txt --dry-run"
    "levels/level-005.txt|import a.nes levels"
    "levels/level-005.txt|import a.nes 5 levels"
    "map/zunk-plain.tsx|import a.nes 5 map/level-005.tmx"
)

# make_special <kind> <path>: false when this user cannot make it.
make_special() {
    case $1 in
    fifo) mkfifo "$2" ;;
    device) mknod "$2" c 1 5 2>/dev/null ;; # the zero device: endless bytes, were it read
    socket) "$python" -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$2" ;;
    esac
}

# The words each kind is refused with: a ROM's, a patch's or a level file's, or a tileset's.
said_of() {
    case $1:$2 in
    fifo:*.tsx) echo "it is a pipe, not a file" ;;
    device:*.tsx) echo "it is a device, not a file" ;;
    socket:*.tsx) echo "it is a socket, not a file" ;;
    fifo:*) echo "is a FIFO, not a regular file" ;;
    device:*) echo "is a device, not a regular file" ;;
    socket:*) echo "is a socket, not a regular file" ;;
    esac
}

# listing <folder>: every regular file with its checksum.
listing() {
    (cd "$1" && find . -type f -print0 | sort -z | xargs -0 sha256sum)
}

for kind in fifo device socket; do
    for row in "${special_rows[@]}"; do
        special=${row%%|*}
        read -r -a words <<<"${row#*|}"
        trial=$work/trial
        rm -rf "$trial"
        cp -a "$fixture" "$trial"
        rm -f "${trial:?}/$special"
        if ! make_special "$kind" "$trial/$special"; then
            echo "Skipped: $kind rows, as this user cannot make a $kind"
            break
        fi
        (cd "$trial" && "$python" "$watch" "$special" -- "$zunk" "${words[@]}" >"$work/out" 2>"$work/err")
        report=$(cat "$work/out")
        label="${row#*|} with $special a $kind"
        status=$(sed -n 's/^status=//p' <<<"$report")
        [ "$status" != 124 ] || fail "$label: it hung"
        [ "$status" = 2 ] || fail "$label: exit status $status, not 2"
        grep -q "^$special opens=0 " <<<"$report" || fail "$label: it was opened: $(head -1 <<<"$report")"
        grep -qF "$(said_of "$kind" "$special")" "$work/err" \
            || fail "$label: the message does not say what it is: $(head -2 "$work/err")"
        grep -qF "$special" "$work/err" || fail "$label: the message does not name it: $(head -2 "$work/err")"
        rm -f "${trial:?}/$special"
        [ "$(listing "$trial")" = "$(listing "$fixture" | grep -vF " ./$special")" ] \
            || fail "$label: files were written or changed"
    done
done

# The system's own devices as the ROM: refused as such, without blocking.
for device in /dev/null /dev/zero; do
    for command in "info $device" "diff $device $fixture/a.nes" "patch apply $device $fixture/p.ips -o $work/c.nes" \
        "import $device 5 $fixture/l6.txt --as-level"; do
        read -r -a words <<<"$command"
        status=0
        timeout 20 "$zunk" "${words[@]}" </dev/null >/dev/null 2>"$work/err" || status=$?
        [ "$status" = 2 ] || fail "$command: exit status $status, not 2"
        grep -qF "$device: is a device, not a regular file" "$work/err" \
            || fail "$command: the message does not say what it is: $(head -2 "$work/err")"
    done
done
[ ! -e "$work/c.nes" ] || fail "patch apply of a device wrote c.nes"

# The commands that only read: each watched file is opened, and never for writing. The last row
# writes (import without --dry-run), to show the watch sees a write.
read_rows=(
    "info a.nes|a.nes"
    "info a.nes --json|a.nes"
    "export a.nes 5 -o -|a.nes"
    "export a.nes 1-3 -o out|a.nes"
    "render a.nes 1-2 -o -|a.nes"
    "render a.nes 1 -o pic.png|a.nes"
    "diff a.nes b.nes|a.nes b.nes"
    "patch info p.ips|p.ips"
    "patch info p.ips a.nes|p.ips a.nes"
    "patch create a.nes b.nes -o q.ips|a.nes b.nes"
    "patch apply a.nes p.ips -o c.nes|a.nes p.ips"
    "import a.nes 5 l6.txt --as-level --dry-run|a.nes l6.txt"
    "import a.nes levels --dry-run|a.nes levels/level-006.txt"
    "import a.nes 5 map/level-005.tmx --dry-run|a.nes map/level-005.tmx map/zunk-plain.tsx"
)
writing_row="import a.nes 5 l6.txt --as-level|a.nes"

# As a normal user who owns the files (so an open for writing would succeed), where one can be had.
as_nobody=()
if [ "$(id -u)" = 0 ] && setpriv --reuid=65534 --regid=65534 --clear-groups true 2>/dev/null; then
    as_nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups)
else
    echo "Skipped: the rows as a normal user, as setpriv cannot become nobody here"
fi

# watch_row <user: root or nobody> <rom mode> <row>: runs it on a fresh copy; prints the report.
watch_row() {
    local user=$1 mode=$2 row=$3
    local -a words files runner=()
    read -r -a words <<<"${row%%|*}"
    read -r -a files <<<"${row#*|}"
    trial=$work/trial
    rm -rf "$trial"
    cp -a "$fixture" "$trial"
    if [ "$user" = nobody ]; then
        chown -R 65534:65534 "$trial"
        runner=("${as_nobody[@]}")
    fi
    chmod "$mode" "$trial/a.nes"
    (cd "$trial" && "$python" "$watch" "${files[@]}" -- "${runner[@]}" "$zunk" "${words[@]}" 2>"$work/err")
}

users=(root)
[ ${#as_nobody[@]} -eq 0 ] || users+=(nobody)
for user in "${users[@]}"; do
    for row in "${read_rows[@]}"; do
        report=$(watch_row "$user" 644 "$row")
        label="${row%%|*} as $user"
        status=$(sed -n 's/^status=//p' <<<"$report")
        [ "$status" = 0 ] || [ "$status" = 1 ] || fail "$label: exit status $status: $(head -2 "$work/err")"
        for file in ${row#*|}; do
            counts=$(grep "^$file opens=" <<<"$report")
            grep -q " written=0 " <<<"$counts" || fail "$label: $file was opened for writing ($counts)"
            grep -q " opens=0 " <<<"$counts" && fail "$label: $file was not read at all ($counts)"
        done
        # A ROM no one may write reads the same.
        if [ "$user" = nobody ]; then
            readonly_report=$(watch_row nobody 444 "$row")
            [ "$(sed -n 's/^status=//p' <<<"$readonly_report")" = "$status" ] \
                || fail "$label, the ROM 0444: $(tail -1 <<<"$readonly_report"), not $status: $(head -2 "$work/err")"
        fi
    done
    report=$(watch_row "$user" 644 "$writing_row")
    grep -q "^a.nes opens=[1-9][0-9]* written=[1-9]" <<<"$report" \
        || fail "${writing_row%%|*} as $user: the watch saw no write: $report"
done

zunk_test_end
echo "every input of every command: no FIFO, device or socket opened; read-only commands read only"
