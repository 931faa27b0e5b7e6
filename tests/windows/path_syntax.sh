#!/usr/bin/env bash
# The Windows half of zunk-cli's path syntax under Wine, as a table: how an output path splits
# into its folder and last part, its root's length, how a name joins a folder and how the folder
# is shown, which names are devices and what asks for help. The cases zunk-cli.exe cannot show
# in the comparison with Linux are here too: another drive's C:x, a share's \\server\share\.
# Exits 77 (skipped) when mingw-w64 or Wine is missing.
# Usage: path_syntax.sh <source root> <folder with zunk-cli.exe and its DLLs> <Qt for Windows>
set -euo pipefail

root=${1:?source root}
portable=$(realpath "${2:?folder with zunk-cli.exe}")
qt=${3:?Qt for Windows}
# shellcheck source=tests/common/wine.sh
source "$root/tests/common/wine.sh"

command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1 \
    || { echo "skipped: needs x86_64-w64-mingw32-g++-posix (g++-mingw-w64-x86-64-posix)"; exit 77; }
zunk_wine_setup
probe=$wine_work/probe
zunk_wine_as mkdir "$probe"
x86_64-w64-mingw32-g++-posix -std=c++20 -O1 -Wall -Wextra -Werror -I"$root" -I"$qt/include" -I"$qt/include/QtCore" \
    "$root/tests/windows/path_syntax_probe.cpp" "$root/files/WindowsPathSyntax.cpp" -L"$qt/lib" -lQt6Core \
    -o "$wine_work/probe.exe"
zunk_wine_as cp "$wine_work/probe.exe" "$portable"/*.dll "$probe/"

# kind, a tab, the argument (join: a folder and a name), a tab, what comes out: for split the
# folder to open, the last part, the root's length and whether it ends in a separator; for join
# the path and the folder as a message shows it.
cases=$(cat <<'EOF'
split	a.txt	. | a.txt | 0 | -
split	tm2\level-005.tmx	tm2 | level-005.tmx | 0 | -
split	a/b\c.png	a/b | c.png | 0 | -
split	maps\	maps |  | 0 | ends
split	x\..\y.bin	x\.. | y.bin | 0 | -
split	C:\x.txt	C:\ | x.txt | 3 | -
split	c:/x.txt	c:/ | x.txt | 3 | -
split	C:\Users\me\f.txt	C:\Users\me | f.txt | 3 | -
split	C:x.txt	C:. | x.txt | 2 | -
split	C:sub\x.txt	C:sub | x.txt | 2 | -
split	C:	C:. |  | 2 | -
split	\x.ips	\ | x.ips | 1 | -
split	\	\ |  | 1 | ends
split	\\server\share\x.nes	\\server\share\ | x.nes | 15 | -
split	\\server\share\d\x.nes	\\server\share\d | x.nes | 15 | -
split	1:x	. | 1:x | 0 | -
join	maps	a.tsx	maps/a.tsx | maps
join	maps\	a.tsx	maps\a.tsx | maps
join	a/b\c	d	a/b\c\d | a/b\c
join	a\b/c	d	a\b/c/d | a\b/c
join	C:	a	C:a | C:
join	C:\	a	C:\a | C:\
join	\	a	\a | \
join	\\server\share\	a	\\server\share\a | \\server\share\
device	CON	device
device	nul.txt	device
device	com1.txt	device
device	Lpt9.nes	device
device	aux .png	device
device	PRN.tar.gz	device
device	CONOUT$	device
device	COM²	device
device	com0	-
device	lpt10	-
device	console.txt	-
device	nul_	-
device	xcon	-
help	/?	help
help	/h	-
help	-?	-
EOF
)

input=$(awk -F'\t' -v OFS='\t' '{ if ($1 == "join") print $1, $2, $3; else print $1, $2 }' <<<"$cases")
expected=$(awk -F'\t' '{ print ($1 == "join") ? $4 : $3 }' <<<"$cases")
actual=$(cd "$probe" && zunk_wine_exec "$probe/probe.exe" <<<"$input" | tr -d '\r')
failures=0
count=0
while IFS= read -r want <&3 && IFS= read -r got <&4 && IFS= read -r case <&5; do
    count=$((count + 1))
    if [ "$want" != "$got" ]; then
        failures=$((failures + 1))
        echo "FAIL ${case//$'\t'/ }: $got, not $want"
    fi
done 3<<<"$expected" 4<<<"$actual" 5<<<"$input"
echo "$((count - failures)) of $count path cases as the table says, after $((SECONDS - wine_start)) s"
[ "$failures" -eq 0 ] && [ "$count" -eq "$(wc -l <<<"$cases")" ]
