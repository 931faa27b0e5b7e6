#!/usr/bin/env bash
# --force keeps a replaced file's permission bits only when the file is the runner's own; a file
# someone else planted gives way to one with a new file's bits (0666 less the umask), so that they
# cannot change what the runner wrote. Run as root and, through setpriv, as the user nobody.
# Usage: tst_replaced_mode.sh <zunk-cli>.
set -uo pipefail

cli=$(realpath "$1")
if [ "$(id -u)" -ne 0 ] || ! command -v setpriv >/dev/null 2>&1; then
    echo "skip: needs root and setpriv to replace files of other users"
    exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/zunk-mode.XXXXXX")
trap 'rm -rf "$work"' EXIT
chmod 0755 "$work"
umask 022
nobody=65534

{ printf 'NES\032\010\010\000\000\000\000\000\000\000\000\000\000'; head -c 54528 /dev/urandom; } >"$work/game.nes"
chmod 0644 "$work/game.nes"

failures=0
# runner  folder mode  owner of the file  its mode  ->  mode and owner after
cases=(
    "root   1777 $nobody 4777 644 0"
    "root   0755 $nobody 0600 644 0"
    "root   0755 0       0600 600 0"
    "nobody 0755 $nobody 0600 600 $nobody"
    "nobody 0777 0       0640 644 $nobody"
    "nobody 0777 $nobody 2775 775 $nobody"
)
n=0
for row in "${cases[@]}"; do
    read -r runner folder owner mode after newOwner <<<"$row"
    n=$((n + 1))
    dir=$work/out$n
    mkdir "$dir"
    echo old >"$dir/t.bin"
    chown "$owner" "$dir/t.bin"
    chmod "$mode" "$dir/t.bin"
    [ "$runner" = root ] || chown "$nobody" "$dir"
    chmod "$folder" "$dir"
    run=("$cli" export "$work/game.nes" 5 -f bin -o "$dir/t.bin" --force)
    [ "$runner" = root ] || run=(setpriv --reuid="$nobody" --regid="$nobody" --clear-groups "${run[@]}")
    if ! message=$("${run[@]}" 2>&1 >/dev/null); then
        echo "FAIL: $row: $message" >&2
        failures=$((failures + 1))
        continue
    fi
    got=$(stat -c '%a %u' "$dir/t.bin")
    if [ "$got" != "$after $newOwner" ] || [ "$(cat "$dir/t.bin")" = old ]; then
        echo "FAIL: $row: the file is now '$got', not '$after $newOwner'" >&2
        failures=$((failures + 1))
    fi
done
[ "$failures" -eq 0 ] || exit 1
echo "replaced files keep their bits only for their owner"
