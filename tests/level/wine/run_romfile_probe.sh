#!/usr/bin/env bash
# Proves the Win32 file handle of the level store against a real Windows file system: builds the
# store with mingw-w64 into a small Windows program with romfile_probe.cpp and runs it under Wine
# in a fresh prefix. Exits 77 (skipped) when mingw-w64 or Wine is missing.
# Usage: run_romfile_probe.sh <source root>
set -euo pipefail

root=${1:?source root}
source "$root/tests/common/wine.sh"

zunk_wine_setup
probe=$wine_work/zunkromprobe.exe
cd "$root"
zunk_wine_build "$probe" "$root" tests/level/wine/romfile_probe.cpp level/*.cpp

status=0
(cd "$wine_work" && zunk_wine_run "$probe") || status=$?
echo "probe finished after $((SECONDS - wine_start)) s"
exit $status
