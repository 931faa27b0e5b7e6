#!/usr/bin/env bash
# git's own diff of a ROM through the README's textconv and funcname lines: a changed cell's hunk
# is named after its level wherever the cell is, the first rows of a level and the first level
# included, and the word diff's changed line names its level and row.
# Usage: tst_textconv.sh <python3> <make-test-rom> <zunk-cli>.
set -uo pipefail

python=$1
maketestrom=$2
cli=$(realpath "$3")
if ! command -v git >/dev/null 2>&1; then
    echo "skip: git is not installed"
    exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/zunk-textconv.XXXXXX")
# shellcheck source=tests/common/cli_test.sh
source "$(dirname "$(realpath "$0")")/../common/cli_test.sh"
export GIT_CONFIG_NOSYSTEM=1 HOME=$work

repo=$work/repo
git init -q "$repo"
cd "$repo" || exit 2
git config user.name test
git config user.email test@example.invalid
echo '*.nes diff=zunk' >.gitattributes
# As the README has it, with the program by its path rather than from PATH.
git config diff.zunk.textconv "f() { '$cli' export \"\$1\" all -o -; }; f"
git config diff.zunk.xfuncname '^# ZUNK level [0-9]+$'
"$python" "$maketestrom" --seed 9 game.nes >/dev/null
git add .gitattributes game.nes
git commit -qm original

# level row column: one byte changed (both its cells, in one row), from the original each time
cases=(
    "9 0 0"
    "9 1 14"
    "9 2 27"
    "9 3 4"
    "9 12 8"
    "1 0 6"
    "17 0 0"
    "16 23 26"
    "112 23 27"
)
for case in "${cases[@]}"; do
    read -r level row column <<<"$case"
    git checkout -q HEAD -- game.nes
    "$python" - "$level" "$row" "$column" <<'EOF'
import sys
level, row, column = (int(a) for a in sys.argv[1:])
offset = 16 + 8192 * ((level - 1) // 16) + 336 * ((level - 1) % 16) + row * 14 + column // 2
with open("game.nes", "r+b") as rom:
    rom.seek(offset)
    byte = rom.read(1)[0]
    rom.seek(offset)
    rom.write(bytes([byte ^ 0x11]))
EOF
    name=$(printf 'L%03d R%02d ' "$level" "$row")
    diff=$(git diff) || fail "$case: git diff failed"
    # The level's hunk is the one holding its changed row; the CRC32 line's is another.
    header=$(grep -E '^@@ ' <<<"$diff" | grep -v '^@@ -1,' || true)
    [ "$header" = "$(grep -E '^@@ ' <<<"$diff" | tail -n 1)" ] || fail "$case: more than one level hunk: $header"
    case $header in
        *"@@ # ZUNK level $level") ;;
        *) fail "$case: the hunk is named '$header', not level $level" ;;
    esac
    grep -q "^-$name" <<<"$diff" || fail "$case: no removed line '$name...' in: $diff"
    words=$(git diff --word-diff --word-diff-regex=. | grep -F -- '[-' | grep -v CRC32 || true)
    [ "$(wc -l <<<"$words")" -eq 1 ] || fail "$case: the word diff changes more than one row: $words"
    # Both cells of the byte, in place: the columns before them unchanged on the line.
    prefix="$name$(git show HEAD:game.nes >"$work/old.nes" && "$cli" export "$work/old.nes" "$level" -o - |
        grep -v '^#' | sed -n "$((row + 1))p" | cut -c1-$((column / 2 * 2)))"
    case $words in
        "${prefix}[-"*) ;;
        *) fail "$case: the word diff line is '$words', expected it to start '${prefix}[-'" ;;
    esac
done

zunk_test_end
echo "every hunk named after its level"
