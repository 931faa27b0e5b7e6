#!/usr/bin/env bash
# zunk-cli.exe under Wine against the Linux zunk-cli: each case of the table runs both programs in
# two copies of the same folder, with the same arguments, and everything must be the same: the
# exit status, standard output and standard error byte for byte, and every file in the folder
# afterwards. A case that fails (status 2) must also leave the folder as it was.
# Exits 77 (skipped) when mingw-w64 or Wine is missing.
# Usage: cli_compare.sh <source root> <Linux zunk-cli> <folder with zunk-cli.exe>
set -euo pipefail

root=${1:?source root}
linux_cli=$(realpath "${2:?Linux zunk-cli}")
windows_dir=$(realpath "${3:?folder with zunk-cli.exe}")
# shellcheck source=tests/common/wine.sh
source "$root/tests/common/wine.sh"

zunk_wine_setup
fixture=$wine_work/fixture
zunk_wine_as mkdir "$fixture"

# The fixture: synthetic ROMs (one with a name outside ASCII), level files made from another ROM
# by the Linux program (so putting their cells into rom.nes takes --as-level), the same without
# their base (old/, held back by the level-crc32 check), a text edited beside a teammate's ROM
# (merge/, and conflict/ where both changed one cell), a workspace of maps (ws/, and wsedit/
# with a map painted), patches between two ROMs, and inputs
# that are bad in one place each.
unicode='Ürün 字.nes'
(
    cd "$fixture"
    zunk_wine_as python3 "$root/scripts/make-test-rom" --seed 11 rom.nes >/dev/null
    zunk_wine_as python3 "$root/scripts/make-test-rom" --seed 12 far.nes >/dev/null
    zunk_wine_as cp rom.nes "$unicode"
    zunk_wine_as head -c 5000 rom.nes | zunk_wine_as tee short.nes >/dev/null
    zunk_wine_as "$linux_cli" export far.nes 1-8 -f txt -o intxt/
    zunk_wine_as "$linux_cli" export far.nes 5 -f bin -o inbin/
    zunk_wine_as "$linux_cli" export far.nes 5 -f tmx --encoding zlib -o intmx/
    zunk_wine_as "$linux_cli" export far.nes 5-6 -f tmj --encoding zstd --embed-tileset -o intmj/
    # other.nes: rom.nes with three levels and three bytes outside the levels changed.
    zunk_wine_as cp rom.nes other.nes
    zunk_wine_as "$linux_cli" import other.nes 2-4 intxt --as-level
    zunk_wine_as mkdir old
    for text in intxt/*.txt; do
        sed '/^# level-base/d;/^# The level as exported/d' "$text" | zunk_wine_as tee "old/${text#intxt/}" >/dev/null
    done
    # Row 1 edited in merge/, row 2 in the teammate's mate.nes, and in conflict/ to another code.
    zunk_wine_as "$linux_cli" export rom.nes 5 -o merge/
    zunk_wine_as "$linux_cli" export rom.nes 5 -o conflict/
    zunk_wine_as "$linux_cli" export rom.nes 5 -o mate/
    zunk_wine_as sed -i '9{s/^0/1/;t;s/^./0/;}' merge/level-005.txt
    zunk_wine_as sed -i '10{s/^0/1/;t;s/^./0/;}' mate/level-005.txt
    zunk_wine_as sed -i '10{s/^0/2/;t;s/^F/E/;t;s/^./F/;}' conflict/level-005.txt
    zunk_wine_as cp rom.nes mate.nes
    zunk_wine_as mkdir renamed
    zunk_wine_as cp intxt/level-005.txt renamed/level-009.txt
    zunk_wine_as "$linux_cli" import mate.nes 5 mate/level-005.txt
    printf 'ZNK' | zunk_wine_as dd of=other.nes bs=1 seek=5650 conv=notrunc status=none
    zunk_wine_as "$linux_cli" patch create rom.nes other.nes -o fix.ips
    zunk_wine_as "$linux_cli" patch create rom.nes other.nes -o fix.bps
    zunk_wine_as mkdir bad
    sed '3s/^./G/' intxt/level-005.txt | zunk_wine_as tee bad/level-005.txt >/dev/null
    head -c 20 fix.bps | zunk_wine_as tee bad/cut.bps >/dev/null
    printf 'PATCH\0\0\x10\0\x05zz' | zunk_wine_as tee bad/cut.ips >/dev/null
    zunk_wine_as "$linux_cli" export rom.nes 1 -o taken/
    # Edited since: export leaves a file as it exported it alone, and refuses to replace this one.
    zunk_wine_as sed -i '8{s/^0/1/;t;s/^./0/;}' taken/level-001.txt
    printf 'mine\n' | zunk_wine_as tee taken/level-002.txt >/dev/null
    # A workspace: maps of rom.nes, and one of them painted in wsedit/.
    zunk_wine_as "$linux_cli" export rom.nes 5-6 -f tmx -o ws/
    zunk_wine_as "$linux_cli" export rom.nes 5 -f tmx -o wsedit/
    zunk_wine_as sed -i '/<data encoding="csv">/{n;s/^1,/2,/;t;s/^[0-9]*,/1,/;}' wsedit/level-005.tmx
    # Look-alikes of rom.nes: the same size and time, the same bytes or one byte apart.
    zunk_wine_as cp -p rom.nes twin.nes
    zunk_wine_as cp rom.nes near.nes
    printf 'Z' | zunk_wine_as dd of=near.nes bs=1 seek=100 conv=notrunc status=none
    zunk_wine_as touch -r rom.nes near.nes
    # A read-only file where an export is to go (another ROM's level, so --force would replace it).
    zunk_wine_as "$linux_cli" export far.nes 7 -f bin -o ro/seven.bin
    zunk_wine_as chmod 444 ro/seven.bin
    # Two files in the way of one export: one made by hand, one read-only.
    zunk_wine_as "$linux_cli" export far.nes 1-3 -o many/
    printf 'mine\n' | zunk_wine_as tee many/level-002.txt >/dev/null
    zunk_wine_as chmod 444 many/level-003.txt
    # A ROM no one may write: import refuses it as root would be refused on Linux.
    zunk_wine_as cp rom.nes rorom.nes
    zunk_wine_as chmod 444 rorom.nes
    # NES 2.0 sizes in exponent form, 2^63 x 7 and 2^63 x 5: past 64 bits once added up.
    { printf 'NES\x1a\xff\xfe\0\x08\0\xff\0\0\0\0\0\0'; tail -c +17 rom.nes; } | zunk_wine_as tee exp.nes >/dev/null
) >>"$wine_log" 2>&1

# One case a line: a name, a tab, the arguments as the shell would read them.
cases=$(cat <<'EOF'
info	info rom.nes
info --json	info rom.nes --json
info, a name outside ASCII	info 'Ürün 字.nes'
info --json, a name outside ASCII	info --json 'Ürün 字.nes'
info, NES 2.0 sizes past 64 bits	info exp.nes
info --json, NES 2.0 sizes past 64 bits	info exp.nes --json
export txt to standard output	export rom.nes 5,9-10 -o -
export txt, all levels	export rom.nes all -o out/
export txt, one file named	export 'Ürün 字.nes' 9 -o 'Ürün 字.txt'
export bin	export rom.nes 1-3 -f bin -o out/
export png	export rom.nes 7 -f png -o out/
export png, symbols	export rom.nes 7-8 -f png --symbols -o out/
export tmx csv	export rom.nes 2 -f tmx -o out/
export tmx base64, symbols	export rom.nes 2 -f tmx --encoding base64 --symbols -o out/
export tmx zlib, tileset embedded	export rom.nes 2-3 -f tmx --encoding zlib --embed-tileset -o out/
export tmx gzip	export rom.nes 2 -f tmx --encoding gzip -o out/
export tmx zstd	export rom.nes 2 -f tmx --encoding zstd -o out/
export tmx xml	export rom.nes 2 -f tmx --encoding xml -o out/
export tmj csv	export rom.nes 4 -f tmj -o out/
export tmj zstd, symbols, tileset embedded	export rom.nes 4 -f tmj --encoding zstd --symbols --embed-tileset -o out/
export into an export: files left, maps replaced	export other.nes 5-6 -f tmx -o ws/
export into an export: the world merged, a project	export rom.nes 7-8 -f tmx -o ws/ --project
import a map given alone	import rom.nes intmx/level-005.tmx --as-level
import txt	import rom.nes 5 intxt/level-005.txt --as-level
import bin	import rom.nes 5 inbin/level-005.bin
import tmx	import rom.nes 5 intmx/level-005.tmx --as-level
import tmj	import rom.nes 6 intmj/level-006.tmj --as-level
import into a name outside ASCII	import 'Ürün 字.nes' 5 intxt/level-005.txt --as-level
import a folder	import rom.nes intxt --as-level
import a folder, merged: nothing changes	import rom.nes intxt
import a folder, merged, every level listed	import rom.nes intxt -v
import levels from a folder	import rom.nes 2-4 intxt --as-level
import a folder, dry run	import rom.nes intxt --dry-run --as-level
import tmj folder, dry run	import rom.nes 5-6 intmj -n --as-level
import, merged with a teammate's cells	import mate.nes 5 merge/level-005.txt
import a conflict, --force	import mate.nes 5 conflict/level-005.txt --force
import a copy of another level	import rom.nes 6 intxt/level-005.txt --as-level
bad: a conflict	import mate.nes 5 conflict/level-005.txt
bad: dry run of a conflict	import mate.nes 5 conflict/level-005.txt -n
bad: a file of another level	import rom.nes 6 intxt/level-005.txt
bad: a read-only ROM	import rorom.nes 5 intxt/level-005.txt --as-level
bad: a file renamed into a folder	import rom.nes renamed
bad: a level changed since its file was made	import rom.nes 5 old/level-005.txt
bad: dry run of a folder of levels changed since	import rom.nes old --dry-run
render all	render rom.nes -o atlas.png
render to standard output	render rom.nes 1-16 --symbols --columns 4 --scale 2 -o -
render thumbnails	render rom.nes 1-16 --symbols --scale 1/4 -o -
render a grid	render rom.nes 5 --scale 2 --grid -o -
bad: render at a scale that is none	render rom.nes 1 --scale 3/4 -o -
diff, different	diff rom.nes other.nes
diff, some levels	diff rom.nes other.nes 1-4
diff, equal	diff rom.nes 'Ürün 字.nes'
patch create ips	patch create rom.nes other.nes -o new.ips
patch create bps	patch create rom.nes other.nes -o new.bps
patch create, levels only	patch create rom.nes other.nes -o new.bps --levels-only
patch apply ips	patch apply rom.nes fix.ips -o out.nes
patch apply bps	patch apply 'Ürün 字.nes' fix.bps -o 'Ürün 字 patched.nes'
patch info ips	patch info fix.ips
patch info bps with a ROM	patch info fix.bps rom.nes
patch info, a ROM it does not fit	patch info fix.bps other.nes
bad: no command	
bad: unknown command	frobnicate rom.nes
bad: unknown option	info rom.nes --colour
bad: a command that is an escape sequence	$'\e[31m'x
bad: an argument with an escape sequence	info rom.nes $'\e]0;title\a'
bad: a ROM that is not there	info none.nes
bad: level out of range	export rom.nes 1-200 -o out/
bad: level past the end of the ROM	export short.nes 1-112 -o out/
bad: an edited file exists	export rom.nes 1 -o taken/
bad: a file made by hand exists	export rom.nes 2 -o taken/
bad: two files in the way, each named	export rom.nes 1-3 -o many/
bad: export over a painted map	export other.nes 5 -f tmx -o wsedit/
bad: unknown format	export rom.nes 1 -f gif -o out/
bad: a bad cell in a text level	import rom.nes 5 bad/level-005.txt
bad: a bad file in a folder	import rom.nes 5 bad
bad: dry run of a bad folder	import rom.nes bad --dry-run
bad: level past the end, import	import short.nes 20 intxt/level-005.txt
bad: an input file that is not there	import rom.nes 5 none.txt
bad: an input folder that is not there	import rom.nes nothere
bad: render with an output that exists	render rom.nes 1 -o taken/level-001.txt
bad: diff with a missing ROM	diff rom.nes none.nes
bad: a cut BPS patch	patch apply rom.nes bad/cut.bps -o out.nes
bad: a cut IPS patch	patch apply rom.nes bad/cut.ips -o out.nes
bad: info of a cut patch	patch info bad/cut.bps
bad: patch onto the ROM itself	patch apply rom.nes fix.ips -o rom.nes --force
bad: render over a copy of the ROM with its time	render rom.nes 1 -o twin.nes --force
patch apply over a look-alike of other bytes	patch apply rom.nes fix.ips -o near.nes --force
bad: a read-only file, --force	export rom.nes 7 -f bin -o ro/seven.bin --force
EOF
)

# Every kind of output written the Windows way: a name, a tab, the arguments on Linux, a tab, the
# same with the path as a Windows user writes it. The files must land where the Linux spelling
# puts them, byte for byte; the messages show the path as written (compared with each separator
# read as '/', and the whole folder of the copy as the Linux one). $L is the Linux copy's folder,
# $W the Windows copy's on Wine's drive Z:, $R the same from the root of the current drive.
windows_spelled=$(cat <<'EOF'
export txt, one file in new folders	export rom.nes 5 -o new/deep/l5.txt	export rom.nes 5 -o 'new\deep\l5.txt'
export tmx, its tileset beside it in a new folder	export rom.nes 5 -f tmx -o tm2/level-005.tmx	export rom.nes 5 -f tmx -o 'tm2\level-005.tmx'
export tmj with its project, in a folder	export rom.nes 5 -f tmj --project -o tj/l.tmj	export rom.nes 5 -f tmj --project -o 'tj\l.tmj'
export tmx, a folder with a separator at its end	export rom.nes 2-3 -f tmx -o maps/	export rom.nes 2-3 -f tmx -o 'maps\'
export txt, a new folder in a new folder	export rom.nes 1-2 -o a/b	export rom.nes 1-2 -o 'a\b'
export png, a whole path with the drive	export rom.nes 7 -f png -o "$L/abs/seven.png"	export rom.nes 7 -f png -o "$W"'\abs\seven.png'
export txt, a folder from the root	export rom.nes 3-4 -o "$L/root/"	export rom.nes 3-4 -o "$R"'\root\'
export txt, the drive's current folder	export rom.nes 6 -o dr/l6.txt	export rom.nes 6 -o 'Z:dr\l6.txt'
export bin, through ..	export rom.nes 1 -f bin -o intxt/../up/l1.bin	export rom.nes 1 -f bin -o 'intxt\..\up\l1.bin'
export tmx into an export, maps replaced	export rom.nes 5 -f tmx -o ./intmx/	export rom.nes 5 -f tmx -o '.\intmx\'
export bin, through a new folder and ..	export rom.nes 1 -f bin -o made/../l1.bin	export rom.nes 1 -f bin -o 'made\..\l1.bin'
export png, one level into a folder without extension	export rom.nes 7 -f png -o lv/seven	export rom.nes 7 -f png -o 'lv\seven'
render into the drive's current folder	render rom.nes 1 -o r1.png	render rom.nes 1 -o 'Z:r1.png'
render into a new folder	render rom.nes 1-4 -o pics/atlas.png	render rom.nes 1-4 -o 'pics\atlas.png'
render, a whole path with the drive	render rom.nes 1 -o "$L/r1.png"	render rom.nes 1 -o "$W"'\r1.png'
patch create into a new folder from the root	patch create rom.nes other.nes -o "$L/p/new.bps"	patch create rom.nes other.nes -o "$R"'\p\new.bps'
patch create, a whole path with the drive	patch create rom.nes other.nes -o "$L/q/new.ips"	patch create rom.nes other.nes -o "$W"'/q\new.ips'
patch apply into a new folder	patch apply rom.nes fix.ips -o roms/out.nes	patch apply rom.nes fix.ips -o 'roms\out.nes'
import a map written with backslashes	import rom.nes 5 intmx/level-005.tmx --as-level	import rom.nes 5 'intmx\level-005.tmx' --as-level
bad: patch apply to a name ending in a backslash	patch apply rom.nes fix.ips -o new/	patch apply rom.nes fix.ips -o 'new\'
bad: a file exists, its folder with a backslash	export rom.nes 1 -o taken/	export rom.nes 1 -o 'taken\'
bad: the ROM as the folder, through a missing folder and ..	export rom.nes 5 -o none/../rom.nes --force	export rom.nes 5 -o 'none\..\rom.nes' --force
bad: render to a folder with a backslash	render rom.nes 1 -o taken/	render rom.nes 1 -o 'taken\'
bad: a read-only file in a folder, --force	export rom.nes 7 -f bin -o ro/seven.bin --force	export rom.nes 7 -f bin -o 'ro\seven.bin' --force
bad: patch onto the ROM, through .\	patch apply rom.nes fix.ips -o ./rom.nes --force	patch apply rom.nes fix.ips -o '.\rom.nes' --force
EOF
)

# What only Windows has: a name, a tab, the arguments, a tab, and either what standard error must
# say (the status 2, nothing on standard output, nothing written) or "=" and other arguments whose
# output and status must be the same.
windows_only=$(cat <<'EOF'
bad: the device CON	render rom.nes 1 -o CON	zunk-cli: CON: is a device; nothing was written (zunk-cli replaces only a regular file; -o - writes to standard output)
bad: the device NUL with an extension	patch create rom.nes other.nes -o NUL.ips	zunk-cli: NUL.ips: is a device; nothing was written (zunk-cli replaces only a regular file; -o - writes to standard output)
bad: com1.txt at the end of a longer path	export rom.nes 5 -o 'out\com1.txt'	zunk-cli: out\com1.txt: is a device; nothing was written (zunk-cli replaces only a regular file; -o - writes to standard output)
bad: a device in capitals and small letters	patch apply rom.nes fix.ips -o 'sub/Lpt9.nes' --force	zunk-cli: sub/Lpt9.nes: is a device; nothing was written (zunk-cli replaces only a regular file; -o - writes to standard output)
bad: a device as the folder of levels	export rom.nes 1-3 -o aux	zunk-cli: aux: is not a folder; nothing was written
/? is --help	/?	=--help
/? after a command	export /?	=export --help
/? after a command's command	patch create /?	=patch create --help
EOF
)

# A manifest of a folder: every file's path and checksum, and every folder, in one order.
manifest() {
    (cd "$1" && { find . -mindepth 1 -type d -printf 'folder %p\n'; find . -type f -print0 | xargs -0r sha256sum; } \
        | LC_ALL=C sort)
}

# The first lines of what differs between two texts (for the report; never fails).
first_differences() {
    diff <(echo "$1") <(echo "$2") | head -8 || true
}

original=$(manifest "$fixture")
failures=0
count=0
args=()
windows_args=()
L=$wine_work/linux
W="Z:${wine_work//\//\\}\\windows"
R="${wine_work//\//\\}\\windows"

# run_case <name> <Linux arguments> [<Windows arguments>]: both programs in copies of the fixture.
run_case() {
    local name=$1 line=$2 windows_line=${3:-$2}
    count=$((count + 1))
    eval "args=($line)"
    eval "windows_args=($windows_line)"
    for side in linux windows; do
        zunk_wine_as cp -a "$fixture" "$wine_work/$side"
    done
    set +e
    (cd "$wine_work/linux" && zunk_wine_as timeout -k 5 60 "$linux_cli" "${args[@]}" \
        </dev/null >"$wine_work/linux.out" 2>"$wine_work/linux.err")
    linux_status=$?
    (cd "$wine_work/windows" && zunk_wine_exec "$windows_dir/zunk-cli.exe" "${windows_args[@]}" \
        </dev/null >"$wine_work/windows.out" 2>"$wine_work/windows.err")
    windows_status=$?
    set -e
    if [ $# -eq 3 ]; then
        # The paths as written, read as the Linux spelling: the copy's folder, then each separator.
        local stream text
        for stream in out err; do
            text=$(cat "$wine_work/windows.$stream"; echo x)
            text=${text//"$W"/"$L"}
            text=${text//"$R"/"$L"}
            text=${text//\\//}
            printf '%s' "${text%x}" >"$wine_work/windows.$stream"
        done
    fi
    problems=()
    [ "$linux_status" -eq "$windows_status" ] \
        || problems+=("exit status $windows_status under Wine, $linux_status on Linux")
    cmp -s "$wine_work/linux.out" "$wine_work/windows.out" \
        || problems+=("standard output differs: $(cmp "$wine_work/linux.out" "$wine_work/windows.out" 2>&1 || true)")
    # The one difference allowed: a reason that comes from the operating system is in its words
    # (Windows' own, or Wine's), where Linux gives the C library's.
    system_words=
    if ! cmp -s "$wine_work/linux.err" "$wine_work/windows.err"; then
        sed -E 's/: (File not found\.?|The system cannot find the (file|path) specified\.|Path not found\.?)$/: No such file or directory/' \
            "$wine_work/windows.err" >"$wine_work/windows.err.words"
        if cmp -s "$wine_work/linux.err" "$wine_work/windows.err.words"; then
            system_words=" (the system's words for a missing file)"
            mv "$wine_work/windows.err.words" "$wine_work/windows.err"
        fi
    fi
    if ! cmp -s "$wine_work/linux.err" "$wine_work/windows.err"; then
        problems+=("standard error differs:" "$(first_differences "$(cat "$wine_work/linux.err")" "$(cat "$wine_work/windows.err")")")
    fi
    linux_files=$(manifest "$wine_work/linux")
    windows_files=$(manifest "$wine_work/windows")
    if [ "$linux_files" != "$windows_files" ]; then
        problems+=("the files differ:" "$(first_differences "$linux_files" "$windows_files")")
    fi
    if [ "$linux_status" -eq 2 ] && [ "$windows_files" != "$original" ]; then
        problems+=("it failed but changed the folder:" "$(first_differences "$original" "$windows_files")")
    fi
    if [[ $name == bad:* ]] && [ "$linux_status" -ne 2 ]; then
        problems+=("exit status $linux_status, not 2")
    fi
    if [ ${#problems[@]} -eq 0 ]; then
        echo "ok   $name (exit $linux_status)$system_words"
    else
        failures=$((failures + 1))
        echo "FAIL $name: zunk-cli $windows_line"
        printf '     %s\n' "${problems[@]}"
    fi
    rm -rf "$wine_work/linux" "$wine_work/windows"
}

while IFS=$'\t' read -r name line; do
    run_case "$name" "$line"
done <<<"$cases"
while IFS=$'\t' read -r name line windows_line; do
    run_case "$name (Windows spelling)" "$line" "$windows_line"
done <<<"$windows_spelled"

# run_windows <arguments...>: zunk-cli.exe alone in a copy of the fixture; sets windows_status.
run_windows() {
    zunk_wine_as cp -a "$fixture" "$wine_work/windows"
    set +e
    (cd "$wine_work/windows" && zunk_wine_exec "$windows_dir/zunk-cli.exe" "$@" \
        </dev/null >"$wine_work/windows.out" 2>"$wine_work/windows.err")
    windows_status=$?
    set -e
}

while IFS=$'\t' read -r name line expected; do
    count=$((count + 1))
    eval "windows_args=($line)"
    problems=()
    if [[ $expected == =* ]]; then
        eval "args=(${expected#=})"
        run_windows "${args[@]}"
        mv "$wine_work/windows.out" "$wine_work/same.out"
        same_status=$windows_status
        rm -rf "$wine_work/windows"
        run_windows "${windows_args[@]}"
        [ "$windows_status" -eq "$same_status" ] || problems+=("exit status $windows_status, not $same_status")
        [ -s "$wine_work/same.out" ] || problems+=("zunk-cli ${expected#=} wrote nothing")
        cmp -s "$wine_work/same.out" "$wine_work/windows.out" \
            || problems+=("standard output differs from zunk-cli ${expected#=}")
    else
        run_windows "${windows_args[@]}"
        [ "$windows_status" -eq 2 ] || problems+=("exit status $windows_status, not 2")
        [ ! -s "$wine_work/windows.out" ] || problems+=("standard output: $(head -c 200 "$wine_work/windows.out")")
        [ "$(cat "$wine_work/windows.err")" = "$expected" ] \
            || problems+=("standard error:" "$(first_differences "$expected" "$(cat "$wine_work/windows.err")")")
        windows_files=$(manifest "$wine_work/windows")
        [ "$windows_files" = "$original" ] \
            || problems+=("it failed but changed the folder:" "$(first_differences "$original" "$windows_files")")
    fi
    if [ ${#problems[@]} -eq 0 ]; then
        echo "ok   $name (Windows only, exit $windows_status)"
    else
        failures=$((failures + 1))
        echo "FAIL $name: zunk-cli $line"
        printf '     %s\n' "${problems[@]}"
    fi
    rm -rf "$wine_work/windows"
done <<<"$windows_only"

# The command cases of tests/cli/cases, zunk-cli.exe against the same expected output, status and
# files as the Linux program; their inputs made by the Linux one. A case that needs what only POSIX
# has (a FIFO, a link, a name that is no UTF-8) is skipped.
wrapper=$wine_work/zunk-cli-wine
printf '#!/bin/sh\nexec timeout -k 5 60 "%s" "%s" "$@"\n' "$wine_bin" "$windows_dir/zunk-cli.exe" \
    | zunk_wine_as tee "$wrapper" >/dev/null
zunk_wine_as chmod +x "$wrapper"
count=$((count + 1))
if TMPDIR=$wine_work zunk_wine_as python3 "$root/tests/cli/run_cases.py" --windows --cli "$wrapper" \
    --setup-cli "$linux_cli" --make-rom "$root/scripts/make-test-rom" "$root/tests/cli/cases" \
    >"$wine_work/cases.log" 2>&1; then
    echo "ok   the command cases: $(tail -1 "$wine_work/cases.log")"
else
    failures=$((failures + 1))
    echo "FAIL the command cases:"
    grep -v '^ok\|^skip' "$wine_work/cases.log" | head -60 | sed 's/^/     /'
fi

echo "$((count - failures)) of $count cases the same under Wine as on Linux, after $((SECONDS - wine_start)) s"
[ "$failures" -eq 0 ]
