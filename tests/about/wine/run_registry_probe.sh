#!/usr/bin/env bash
# Proves the Windows registry backend and GetKeyValue against a real registry: builds them,
# with the rest of the standard C++ of the launcher and the registry layer, with mingw-w64 into
# a small Windows program and runs it under Wine, in a fresh prefix whose values are set with
# "reg add". Exits 77 (skipped) when mingw-w64 or Wine is missing.
# Usage: run_registry_probe.sh <source root>
set -euo pipefail

root=${1:?source root}
source "$root/tests/common/wine.sh"

zunk_wine_setup
probe=$wine_work/zunkregprobe.exe
sources=(
    tests/about/wine/registry_probe.cpp
    about/GetKeyValue.cpp
    about/SysInfoLauncher.cpp
    platform/WindowsRegistry.cpp
    platform/MemoryRegistry.cpp
    platform/SysInfoRegistry.cpp
    platform/StandInRegistry.cpp
    platform/FileAttributes.cpp
)
zunk_wine_build "$probe" "$root" "${sources[@]}"

key='HKLM\SOFTWARE\ZUNK Registry Probe'
add() {
    zunk_wine_run reg add "$key" /f "$@" >/dev/null
}
add /v Text /t REG_SZ /d 'C:\Program Files\Probe Tool\tool.exe /report'
add /v EmptyText /t REG_SZ /d ''
add /v Small /t REG_DWORD /d 0x00010203
add /v Large /t REG_DWORD /d 0x12345678
add /v Fits /t REG_SZ /d "$(printf 'x%.0s' $(seq 1023))"
add /v Long /t REG_SZ /d "$(printf 'x%.0s' $(seq 1100))"
add /v Expand /t REG_EXPAND_SZ /d '%SystemRoot%\tool.exe'
add /v NoBytes /t REG_BINARY
zunk_wine_run reg add 'HKLM\SOFTWARE\Microsoft\Shared Tools\MSINFO' /f /v PATH /t REG_SZ \
    /d 'C:\Program Files\Common Files\Probe Shared\MSInfo\msinfo32.exe' >/dev/null
echo "prefix made and values set after $((SECONDS - wine_start)) s"

status=0
(cd "$wine_work" && zunk_wine_run "$probe") || status=$?
echo "probe finished after $((SECONDS - wine_start)) s"
exit $status
