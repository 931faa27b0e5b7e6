# Shared by the scripts in scripts/: package installation and the CMake build.
# shellcheck shell=bash

ZUNK_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# Parallel build jobs: every processor unless the caller sets ZUNK_JOBS (a shared machine).
ZUNK_JOBS=${ZUNK_JOBS:-$(nproc 2>/dev/null || echo 2)}

# What building and running the editor needs: Qt with its platform plugins, the xcb headers (the
# About dialog asks for no taskbar button), the font the layout was measured with, and for zunk-cli
# CLI11 (its command line), zlib (CRC32, and the zlib and gzip layers of Tiled maps) and libzstd
# (Tiled's zstd layers), and help2man, which writes zunk-cli's manual page from the built program's --help.
# shellcheck disable=SC2034 # for the scripts that source this file
ZUNK_BUILD_PACKAGES=(cmake make g++ qt6-base-dev qt6-qpa-plugins libxcb1-dev fonts-dejavu-core libcli11-dev zlib1g-dev
    libzstd-dev help2man)

# Installs the Debian packages given that are not installed yet (apt-get update first).
zunk_install_packages() {
    local missing=() pkg
    for pkg in "$@"; do
        if ! grep -q 'install ok installed' <<<"$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null)"; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo=(sudo)
    fi
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# zunk_build <build dir> [cmake options...]: configures and builds.
zunk_build() {
    local dir=$1
    shift
    cmake -S "$ZUNK_ROOT" -B "$dir" "$@"
    cmake --build "$dir" --parallel "$ZUNK_JOBS"
}

# Makes the locales the tests switch to (numbers must read and print the same in each).
zunk_ensure_test_locales() {
    local sudo=() name
    if [ "$(id -u)" -ne 0 ]; then
        sudo=(sudo)
    fi
    for name in de_DE fr_FR; do
        if ! grep -qi "^${name}\.utf-\?8$" <<<"$(locale -a 2>/dev/null)"; then
            "${sudo[@]}" localedef -i "$name" -f UTF-8 "$name.UTF-8" || echo "Could not make the locale $name.UTF-8"
        fi
    done
}
