# The Windows cross-build's parts, shared by scripts/windows, scripts/test and scripts/bench:
# the packages, Qt for Windows from Debian's source package (cached outside the clone), zstd.
# shellcheck shell=bash

# shellcheck disable=SC2034 # for the scripts that source this file, as the packages below
ZUNK_WINDOWS_TRIPLE=x86_64-w64-mingw32
ZUNK_WINDOWS_TOOLCHAIN=$ZUNK_ROOT/cmake/mingw-w64-x86_64.cmake

# The compiler (POSIX threads: std::thread and Qt need them), Debian's Qt 6 host tools (moc, rcc
# and uic run on this machine for the Windows build), Wine with the fonts its dialogs use, the
# installer maker, and what fetches and unpacks Debian's source packages.
# shellcheck disable=SC2034
ZUNK_WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    libz-mingw-w64-dev cmake ninja-build qt6-base-dev qt6-base-dev-tools libcli11-dev
    wine wine64 fonts-wine nsis zip unzip dpkg-dev xz-utils)

# Qt for Windows: Debian's qtbase (what the host tools are), shared libraries, Release. Only
# Core, Gui, Widgets and the Windows platform plugin are built: no SQL, network, D-Bus, printing,
# OpenGL, Vulkan, concurrency, test or DOM modules, no Direct2D platform plugin, no JPEG, no ICU.
# The bundled zlib, PNG, PCRE2, HarfBuzz, FreeType and double-conversion go into Qt's own DLLs,
# so they need no deployment.
# Three settings are needed for 6.4.2 to build at all: Debian's source leaves out the tablet
# library, the platform plugin does not link with DirectWrite 3 but no Direct2D, and a Debian
# patch builds androiddeployqt even when cross-compiling.
ZUNK_QT_VERSION=6.4.2
ZUNK_QT_CMAKE_OPTIONS=(
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
    -DFEATURE_tabletevent=OFF -DFEATURE_directwrite3=OFF -DFEATURE_androiddeployqt=OFF -DFEATURE_direct2d=OFF
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF
    -DFEATURE_concurrent=OFF -DFEATURE_testlib=OFF -DFEATURE_xml=OFF
    -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_vulkan=OFF
    -DFEATURE_jpeg=OFF -DFEATURE_icu=OFF -DFEATURE_zstd=OFF -DFEATURE_glib=OFF
    -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_pcre2=OFF
    -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_freetype=OFF -DFEATURE_system_doubleconversion=OFF
)

# Where the built Qt is kept: outside the clone, so a fresh clone on the same machine reuses it.
zunk_windows_cache() {
    echo "${ZUNK_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zunk}"
}

# Prints what the Qt build depends on; its hash names the cache folder, so a changed recipe,
# compiler or source package builds a new one.
zunk_qt_recipe() {
    printf '%s\n' "qtbase $ZUNK_QT_VERSION" "${ZUNK_QT_CMAKE_OPTIONS[@]}"
    dpkg-query -W -f='${Package} ${Version}\n' g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev qt6-base-dev-tools
    apt-cache showsrc qt6-base 2>/dev/null | sed -n "s/^Version: \(${ZUNK_QT_VERSION}+.*\)/source \1/p" | sort -u | tail -1
    cat "$ZUNK_WINDOWS_TOOLCHAIN"
}

# Adds a deb-src entry for the archive apt already uses, so Debian's source packages can be fetched.
zunk_ensure_deb_src() {
    if apt-cache showsrc qt6-base 2>/dev/null | grep -q "^Version: ${ZUNK_QT_VERSION}+"; then
        return 0
    fi
    local sudo=() uri
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    # shellcheck disable=SC2016 # the format is apt's, not the shell's
    uri=$(apt-get indextargets --format '$(REPO_URI)' 'Identifier: Packages' 2>/dev/null | grep -v security | head -1)
    uri=${uri:-http://deb.debian.org/debian/}
    local codename
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
    echo "Adding a deb-src entry for $uri ($codename)"
    printf 'Types: deb-src\nURIs: %s\nSuites: %s %s-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
        "$uri" "$codename" "$codename" | "${sudo[@]}" tee /etc/apt/sources.list.d/zunk-deb-src.sources >/dev/null
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
}

# Prints the Qt prefix for Windows, building it first unless ZUNK_QT_WINDOWS names one or the
# cache holds one made by the same recipe. Progress goes to stderr, the build's log to a file.
zunk_qt_windows() {
    if [ -n "${ZUNK_QT_WINDOWS:-}" ]; then
        if [ ! -f "$ZUNK_QT_WINDOWS/lib/cmake/Qt6/Qt6Config.cmake" ]; then
            echo "ZUNK_QT_WINDOWS=$ZUNK_QT_WINDOWS holds no Qt 6 (lib/cmake/Qt6/Qt6Config.cmake)" >&2
            return 1
        fi
        echo "$ZUNK_QT_WINDOWS"
        return 0
    fi
    zunk_ensure_deb_src >&2
    local cache hash prefix
    cache=$(zunk_windows_cache)
    hash=$(zunk_qt_recipe | sha256sum | cut -c1-16)
    prefix=$cache/qt-windows-$hash
    if [ -f "$prefix/.complete" ]; then
        echo "Qt for Windows: $prefix (cached)" >&2
        echo "$prefix"
        return 0
    fi
    zunk_windows_cached "$prefix" "Qt for Windows" \
        "building qtbase $ZUNK_QT_VERSION into $prefix (log: $prefix.work/build.log)" zunk_qt_windows_build
}

# zunk_windows_cached <prefix> <what> <progress> <build command...>: runs the build command with
# a work folder and the prefix (its output into build.log there) unless the prefix is complete,
# one build at a time per prefix: a second caller waits and then finds it complete. Prints the
# prefix; on a failure, the end of the log.
zunk_windows_cached() {
    local prefix=$1 what=$2 progress=$3 work=$1.work lock
    shift 3
    mkdir -p "$(dirname "$prefix")"
    exec {lock}>"$prefix.lock"
    flock "$lock"
    if [ ! -f "$prefix/.complete" ]; then
        rm -rf "$work" "$prefix"
        mkdir -p "$work"
        echo "$what: $progress" >&2
        if ! "$@" "$work" "$prefix" >"$work/build.log" 2>&1; then
            echo "$what: the build failed; the end of $work/build.log:" >&2
            tail -40 "$work/build.log" >&2
            exec {lock}>&-
            return 1
        fi
        touch "$prefix/.complete"
        rm -rf "$work"
    fi
    exec {lock}>&-
    echo "$prefix"
}

zunk_qt_windows_build() {
    local work=$1 prefix=$2 src
    (cd "$work" && apt-get source -q "qt6-base=$(apt-cache showsrc qt6-base \
        | sed -n "s/^Version: \(${ZUNK_QT_VERSION}+.*\)/\1/p" | sort -u | tail -1)")
    src=$(find "$work" -maxdepth 1 -type d -name 'qt6-base-*' | head -1)
    cmake -S "$src" -B "$work/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$ZUNK_WINDOWS_TOOLCHAIN" \
        -DCMAKE_INSTALL_PREFIX="$prefix" "${ZUNK_QT_CMAKE_OPTIONS[@]}"
    cmake --build "$work/build" --parallel "$ZUNK_JOBS"
    cmake --install "$work/build" && zunk_qt_recipe >"$prefix/recipe.txt"
}

# zstd for Windows (zunk-cli reads Tiled's zstd layers): Debian's source package, its own CMake
# build, the shared library only, cached beside Qt. Prints its prefix.
zunk_zstd_windows() {
    local cache hash prefix version
    cache=$(zunk_windows_cache)
    version=$(apt-cache showsrc libzstd 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -1)
    hash=$( { echo "libzstd $version"; cat "$ZUNK_WINDOWS_TOOLCHAIN"; \
        dpkg-query -W -f='${Version}\n' g++-mingw-w64-x86-64-posix; } | sha256sum | cut -c1-16)
    prefix=$cache/zstd-windows-$hash
    if [ -f "$prefix/.complete" ]; then
        echo "$prefix"
        return 0
    fi
    zunk_windows_cached "$prefix" "zstd for Windows" "building libzstd $version into $prefix" \
        zunk_zstd_windows_build "$version"
}

zunk_zstd_windows_build() {
    local version=$1 work=$2 prefix=$3 src
    (cd "$work" && apt-get source -q "libzstd=$version") \
        && src=$(find "$work" -maxdepth 1 -type d -name 'libzstd-*' | head -1) \
        && cmake -S "$src/build/cmake" -B "$work/build" -G Ninja \
            -DCMAKE_TOOLCHAIN_FILE="$ZUNK_WINDOWS_TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_INSTALL_PREFIX="$prefix" -DZSTD_BUILD_PROGRAMS=OFF -DZSTD_BUILD_TESTS=OFF \
            -DZSTD_BUILD_STATIC=OFF -DZSTD_BUILD_SHARED=ON -DZSTD_MULTITHREAD_SUPPORT=ON \
        && cmake --build "$work/build" --parallel "$ZUNK_JOBS" \
        && cmake --install "$work/build"
}

# zunk_windows_notices <portable folder> <Qt prefix> <zstd source version>: ZUNK's licence and the
# licence of every part of others that the folder ships, taken from Debian's copyright files of
# the very packages the parts came from (Qt's covers its bundled libraries too), with CRLF line
# ends for Notepad. THIRD-PARTY-NOTICES.txt lists each DLL on a "File:" line; the Windows tests
# refuse a folder holding a DLL that no such line names.
zunk_windows_notices() {
    local stage=$1 qt=$2 zstd_version=$3 qt_source licences=$1/LICENSES
    qt_source=$(sed -n 's/^source //p' "$qt/recipe.txt" 2>/dev/null)
    qt_source=${qt_source:-$ZUNK_QT_VERSION}
    mkdir -p "$licences"
    zunk_crlf() { sed 's/\r*$/\r/' "$@"; }
    zunk_crlf "$ZUNK_ROOT/LICENSE" >"$stage/LICENSE.txt"
    zunk_crlf /usr/share/doc/libqt6core6/copyright >"$licences/Qt.txt"
    zunk_crlf /usr/share/common-licenses/LGPL-3 >"$licences/LGPL-3.0.txt"
    zunk_crlf /usr/share/common-licenses/GPL-3 >"$licences/GPL-3.0.txt"
    zunk_crlf /usr/share/doc/libzstd1/copyright >"$licences/zstd.txt"
    zunk_crlf /usr/share/doc/libz-mingw-w64-dev/copyright >"$licences/zlib.txt"
    zunk_crlf /usr/share/doc/gcc-mingw-w64-x86-64-posix-runtime/copyright >"$licences/GCC-runtime.txt"
    zunk_crlf /usr/share/doc/mingw-w64-x86-64-dev/copyright >"$licences/mingw-w64-winpthreads.txt"
    zunk_crlf >"$stage/THIRD-PARTY-NOTICES.txt" <<NOTICES
ZUNK for Windows: the parts made by others that this folder holds

ZUNK itself (zunk.exe, zunk-cli.exe) is under the MIT licence: LICENSE.txt.
Each part below is listed with the files it is, its licence and where the licence's full text
is in this folder. The texts are Debian's copyright files of the packages the parts were built
from, which name every author and licence of every file of each package.

Qt $ZUNK_QT_VERSION (qtbase)
File: Qt6Core.dll
File: Qt6Gui.dll
File: Qt6Widgets.dll
File: platforms\\qwindows.dll
File: styles\\qwindowsvistastyle.dll
    Licence: GNU Lesser General Public License version 3 (LGPL-3.0-only), with the libraries
    Qt bundles into these DLLs (zlib, libpng, PCRE2, HarfBuzz, FreeType, double-conversion,
    md4c and others) under their own licences, all named in LICENSES\\Qt.txt.
    Texts: LICENSES\\Qt.txt, LICENSES\\LGPL-3.0.txt, LICENSES\\GPL-3.0.txt.
    Source: Debian's source package qt6-base, version $qt_source, unmodified, built with the
    options in ZUNK's scripts/lib/windows.sh ("apt-get source qt6-base=$qt_source" fetches it).
    Replacing Qt: the programs load these DLLs from their own folder at start. Put a Qt $ZUNK_QT_VERSION
    (or a later 6.x built compatibly, with MinGW-w64 and the same options) of your own in their
    place, keeping the names and subfolders, and ZUNK uses it.

zstd
File: libzstd.dll
    Licence: BSD-3-Clause (or GPL-2.0, at your choice). Text: LICENSES\\zstd.txt.
    Source: Debian's source package libzstd, version $zstd_version, unmodified.

zlib (linked into zunk.exe and zunk-cli.exe)
    Licence: zlib licence. Text: LICENSES\\zlib.txt.

GCC runtime libraries
File: libstdc++-6.dll
File: libgcc_s_seh-1.dll
    Licence: GPL-3.0 with the GCC Runtime Library Exception, which lets them be shipped with
    programs under any licence. Text: LICENSES\\GCC-runtime.txt, LICENSES\\GPL-3.0.txt.

MinGW-w64 winpthreads
File: libwinpthread-1.dll
    Licence: MIT and BSD-style licences of MinGW-w64. Text: LICENSES\\mingw-w64-winpthreads.txt.
NOTICES
}
