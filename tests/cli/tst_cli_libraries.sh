#!/usr/bin/env bash
# zunk-cli loads Qt Core and no library of windows, fonts or graphics: it runs on a server without
# a display stack, and its start-up pays for none of them. Skipped, with one line, without ldd.
# usage: tst_cli_libraries.sh ZUNK_CLI
set -euo pipefail
zunk=$1
if ! command -v ldd >/dev/null; then
    echo "Skipped: ldd is not installed, so the libraries zunk-cli loads cannot be listed"
    exit 77
fi
libraries=$(ldd "$zunk")
grep -q 'libQt6Core' <<<"$libraries" || { echo "zunk-cli does not load Qt Core at all:"; echo "$libraries"; exit 1; }
gui=$(grep -c 'Gui' <<<"$libraries" || true)
if [ "$gui" != 0 ]; then
    echo "zunk-cli loads Qt Gui:"
    echo "$libraries"
    exit 1
fi
if grep -E 'libQt6(Widgets|Network|DBus)|libX|libxcb|libGL|libEGL|libOpenGL|fontconfig|freetype|harfbuzz' <<<"$libraries"; then
    echo "zunk-cli loads the libraries above, which only a program with windows needs"
    exit 1
fi
echo "zunk-cli loads $(wc -l <<<"$libraries") libraries, Qt Core the only one of Qt"
