# What zunk-cli's shell tests share, sourced by each once it has made its $work folder: the folder
# goes when the test ends, zunk-cli runs without any display, and fail counts what went wrong for
# zunk_test_end.
# shellcheck shell=bash

# shellcheck disable=SC2154 # $work is the sourcing test's
trap 'rm -rf "$work"' EXIT
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# Ends the test with status 1 when anything failed, saying how much.
zunk_test_end() {
    if [ "$failures" -gt 0 ]; then
        echo "$failures failures" >&2
        exit 1
    fi
}
