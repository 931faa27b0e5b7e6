#!/usr/bin/env bash
# The Windows proofs under Wine, run by scripts/test after scripts/windows: zunk-cli.exe against
# the Linux zunk-cli, the Windows half of its path syntax, the editor's real window, and the
# installer, silent and through its pages. Each one skips itself with one line when a tool it
# needs is missing; the status is 1 when any of them fails.
# Usage: run.sh <Linux build dir> <Windows build dir>
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
linux=${1:?Linux build dir}
windows=${2:?Windows build dir}
version=$(sed -n 's/^project(zunk VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
portable=$windows/zunk-$version-windows-x64
setup=$windows/zunk-$version-setup.exe

# Run as root, the parts run Wine and the Linux zunk-cli as nobody (tests/common/wine.sh), who
# cannot reach a clone inside a private folder (mktemp -d makes it 0700): the sources, the Linux
# zunk-cli and the Windows artifacts are then copied where nobody can read them.
readable=
if [ "$(id -u)" -eq 0 ] && ! setpriv --reuid=65534 --regid=65534 --clear-groups -- \
    test -r "$root/scripts/make-test-rom" -a -x "$linux/zunk-cli" -a -r "$portable/zunk.exe" -a -r "$setup" 2>/dev/null; then
    readable=$(mktemp -d "${TMPDIR:-/tmp}/zunk-wine-tree.XXXXXX")
    trap 'rm -rf "$readable"' EXIT
    mkdir "$readable/source" "$readable/linux"
    tar -C "$root" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$readable/source" -xf -
    cp "$linux/zunk-cli" "$readable/linux/"
    cp -r "$portable" "$setup" "$readable/"
    chmod -R a+rX "$readable"
    root=$readable/source
    linux=$readable/linux
    portable=$readable/$(basename "$portable")
    setup=$readable/$(basename "$setup")
fi

status=0
# run_part <name> <command...>: the command's output indented; 77 is a skip, shown in one line.
run_part() {
    local name=$1 output code
    shift
    echo "-- $name"
    output=$("$@" 2>&1)
    code=$?
    if [ "$code" -eq 77 ]; then
        echo "Skipped: $name: $(tail -1 <<<"$output")"
        return 0
    fi
    local lines
    mapfile -t lines <<<"$output"
    printf '   %s\n' "${lines[@]}"
    if [ "$code" -ne 0 ]; then
        echo "FAILED: $name (exit $code)"
        status=1
    fi
}

unzipped=$(mktemp -d "${TMPDIR:-/tmp}/zunk-zip.XXXXXX")
if command -v unzip >/dev/null 2>&1 && unzip -q "$windows/zunk-$version-windows-x64.zip" -d "$unzipped"; then
    run_part "the zip's licences and notices" bash "$here/notices.sh" "$unzipped/zunk-$version-windows-x64"
else
    echo "Skipped: the zip's licences and notices: unzip is missing or the zip does not unpack"
fi
rm -rf "$unzipped"
run_part "zunk-cli.exe under Wine, compared with zunk-cli" \
    bash "$here/cli_compare.sh" "$root" "$linux/zunk-cli" "$portable"
# The Qt the Windows build used: the first of its roots.
qt_windows=$(sed -n 's/^ZUNK_WINDOWS_ROOTS:[A-Z]*=\([^;]*\).*/\1/p' "$windows/CMakeCache.txt" 2>/dev/null || true)
if [ -n "$qt_windows" ] && [ -d "$qt_windows/include/QtCore" ]; then
    run_part "zunk-cli's Windows path syntax under Wine" bash "$here/path_syntax.sh" "$root" "$portable" "$qt_windows"
else
    echo "Skipped: zunk-cli's Windows path syntax under Wine: no Qt for Windows named in $windows/CMakeCache.txt"
fi
run_part "the installer in a fresh Wine prefix" \
    bash "$here/installer.sh" "$root" "$setup" "$version"
probe_dir=$(mktemp -d "${TMPDIR:-/tmp}/zunk-probe.XXXXXX")
trap 'rm -rf "$probe_dir" "$readable"' EXIT
# The page walk's probe reads the setup's controls as Windows has them.
if command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1 \
    && x86_64-w64-mingw32-g++-posix -std=c++20 -municode -O1 -Wall -Wextra -Werror -static \
        "$here/dialog_probe.cpp" -o "$probe_dir/dialog_probe.exe"; then
    run_part "the installer's pages walked with keys under Wine" \
        bash "$here/installer_pages.sh" "$root" "$setup" "$version" "$probe_dir/dialog_probe.exe"
else
    echo "Skipped: the installer's pages walked with keys under Wine: no x86_64-w64-mingw32-g++-posix for its probe"
fi
# The window test's probe: a Win32 program that reads the window as Windows has it.
if command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1 \
    && x86_64-w64-mingw32-g++-posix -std=c++20 -municode -O1 -Wall -Wextra -Werror -static \
        "$here/window_probe.cpp" -o "$probe_dir/window_probe.exe"; then
    run_part "zunk.exe under Wine in a real X window" \
        python3 -B "$here/tst_realwindow_wine.py" --program "$portable/zunk.exe" \
        --probe "$probe_dir/window_probe.exe" --resources "$root/resources" --artifacts "$windows/failure"
else
    echo "Skipped: zunk.exe under Wine in a real X window: no x86_64-w64-mingw32-g++-posix for its probe"
fi
# The editor's text at 96, 120, 144 and 192 DPI: its reference program is built in the Windows
# build and run from a copy of the portable folder, beside the DLLs it loads.
reference_dir=$(mktemp -d "${TMPDIR:-/tmp}/zunk-textscale.XXXXXX")
trap 'rm -rf "$probe_dir" "$reference_dir" "$readable"' EXIT
if cmake --build "$windows" --target text_reference >"$reference_dir/build.log" 2>&1; then
    cp -r "$portable/." "$reference_dir/"
    cp "$windows/text_reference.exe" "$reference_dir/"
    run_part "zunk.exe's text at every scale under Wine" \
        python3 -B "$root/tests/textscale/tst_textscale.py" --wine wine --program "$reference_dir/zunk.exe" \
        --reference "$reference_dir/text_reference.exe" --artifacts "$windows/failure-textscale"
else
    echo "FAILED: zunk.exe's text at every scale under Wine: text_reference.exe did not build"
    tail -20 "$reference_dir/build.log"
    status=1
fi
exit $status
