#!/usr/bin/env bash
# Installs the build into a temporary prefix: zunk-cli lands in bin beside zunk and runs from there
# with no display, reading a synthetic ROM.
# Usage: tst_cli_install.sh <cmake> <build dir>.
set -euo pipefail

cmake=$1
build=$2
prefix=$(mktemp -d "${TMPDIR:-/tmp}/zunk-cli-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

"$cmake" --install "$build" --prefix "$prefix" >/dev/null

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

cli=$prefix/bin/zunk-cli
[ -x "$cli" ] || { echo "FAIL: bin/zunk-cli is not installed as an executable" >&2; exit 1; }
[ -x "$prefix/bin/zunk" ] || fail "bin/zunk is not installed beside it"
if missing=$(ldd "$cli" 2>&1 | grep 'not found'); then
    fail "bin/zunk-cli needs libraries that are not there: $missing"
fi
version=$("$cli" --version) || fail "zunk-cli --version failed"
case $version in "zunk-cli "*) ;; *) fail "--version printed '$version'" ;; esac

# A synthetic ROM: a header and 54528 seeded bytes, enough for every level.
rom=$prefix/test.nes
{ printf 'NES\032\010\010\000\000\000\000\000\000\000\000\000\000'; head -c 54528 /dev/zero | tr '\0' '\021'; } >"$rom"
report=$("$cli" info "$rom") || fail "zunk-cli info failed"
grep -q '^levels in the file: *112 of 112$' <<<"$report" || fail "info said: $report"
grep -q '^1111111111111111111111111111$' <<<"$("$cli" export "$rom" 5 -o -)" || fail "export of level 5 is not all 1"

[ "$failures" -eq 0 ] || exit 1
echo "zunk-cli installed and runs"
