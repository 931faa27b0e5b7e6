#!/usr/bin/env bash
# Installs the built Debian packages with apt, tries the installed programs as a user would, then
# removes them and checks that nothing of them is left. zunk-cli goes first and alone, without
# recommended packages, as on a server: nothing of X, GL or fonts may come with it, nor be among
# the packages it depends on however deep. Then zunk, the editor, beside it. Whatever happens, the
# machine is left as it was found: the packages, and any package that apt brought in for them,
# are purged on the way out.
# Needs root, apt, Xvfb, xdotool, man-db and bash-completion (scripts/test installs them).
# Usage: tst_install_deb.sh <zunk-cli_VERSION_ARCH.deb> <zunk_VERSION_ARCH.deb>
set -euo pipefail

cli_deb=$(realpath "$1")
deb=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

if [ "$(id -u)" -ne 0 ]; then
    echo "tst_install_deb: needs root, to install the package" >&2
    exit 2
fi
# Whether dpkg has anything of the package: installed, half-installed or its configuration left
# ("un" and "pn", and no entry at all, are the states of a package that is not there).
present() {
    local state
    state=$(dpkg-query -W -f='${db:Status-Abbrev}' "$1" 2>/dev/null) || return 1
    case $state in un* | pn* | "") return 1 ;; esac
}
for package in zunk zunk-cli; do
    if present "$package"; then
        echo "tst_install_deb: the package $package is already installed; remove it first, so that" \
             "this test can leave the machine as it found it" >&2
        exit 2
    fi
done

export DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8
work=$(mktemp -d "${TMPDIR:-/tmp}/zunk-deb.XXXXXX")
cached_debs() {
    find /var/cache/apt/archives -maxdepth 1 -name '*.deb' 2>/dev/null | sort
}
installed_packages() {
    dpkg-query -W -f='${db:Status-Abbrev} ${Package}:${Architecture}\n' | awk '$1 == "ii" { print $2 }' | sort
}
# What apt brought in with the packages, taken from just before the first install to just after
# the last, so that what another program installs later is not counted.
record_brought() {
    [ -f "$work/before" ] || return 0
    { installed_packages | comm -13 "$work/before" - | grep -Ev '^zunk(-cli)?:' || true; } >"$work/brought"
}
pids=()

# Ends the processes this test started (the editor, then its display).
stop_processes() {
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    pids=()
}

cleanup() {
    stop_processes
    for package in zunk zunk-cli; do
        if present "$package"; then
            apt-get purge -y -q "$package" >/dev/null 2>&1 || dpkg --purge "$package" >/dev/null 2>&1 || true
        fi
    done
    # What apt brought in for the package, and only that: autoremove would take more.
    record_brought
    local -a extra=()
    [ -f "$work/brought" ] && mapfile -t extra <"$work/brought"
    if [ ${#extra[@]} -gt 0 ]; then
        echo "Purging what the package brought in: ${extra[*]}"
        apt-get purge -y -q "${extra[@]}" >/dev/null 2>&1 || true
    fi
    # ... and the files apt downloaded for them.
    if [ -f "$work/cached" ]; then
        cached_debs | comm -13 "$work/cached" - | xargs -r rm -f --
    fi
    rm -rf "$work"
}
trap cleanup EXIT
# A signal ends the test through the same way out.
trap 'exit 130' INT TERM HUP

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# Installs a package file without the packages it only recommends; exits on failure.
install_deb() {
    echo "== apt install --no-install-recommends $(basename "$1")"
    apt-get install -y -q --no-install-recommends "$1" >"$work/apt.log" 2>&1 || {
        record_brought
        cat "$work/apt.log" >&2
        echo "tst_install_deb: apt could not install $(basename "$1")" >&2
        exit 1
    }
    record_brought
}
# Whether any of the package names on standard input is a library of X, GL, a display or fonts.
display_stack() {
    grep -E '^(libx11|libx11-xcb|libxcb|libxext|libxrender|libxi|libxkbcommon|libxau|libxdmcp|x11-common|libice|libsm|libgl1|libglapi|libegl|libgles|libglx|libopengl|libglvnd|libgbm|libdrm|mesa|libwayland|libvulkan|libfontconfig|fontconfig|libfreetype|libharfbuzz|libqt6gui|libqt6widgets|libqt6dbus|qt6-qpa-plugins)' || true
}

installed_packages >"$work/before"
cached_debs >"$work/cached"
install_deb "$cli_deb"
dpkg-query -W -f='${Package} ${Version} ${Status}\n' zunk-cli
[ -s "$work/brought" ] && echo "apt brought in with it: $(tr '\n' ' ' <"$work/brought")"
# Nothing of a display came with it here, and none is among its dependencies however deep, so
# none would come on a machine that has none installed.
came=$(sed 's/:.*//' "$work/brought" | display_stack)
if [ -z "$came" ]; then
    echo "nothing of X, GL or fonts came with zunk-cli"
else
    fail "zunk-cli brought in libraries of a display: ${came//$'\n'/ }"
fi
closure=$(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks --no-replaces \
    --no-enhances zunk-cli 2>&1 | grep -v '^ ' | sed 's/:.*//' | sort -u)
grep -qx 'libqt6core6' <<<"$closure" || fail "apt-cache gives no dependency closure of zunk-cli: $closure"
echo "zunk-cli depends, however deep, on: ${closure//$'\n'/ }"
deep=$(display_stack <<<"$closure")
if [ -z "$deep" ]; then
    echo "zunk-cli's $(wc -l <<<"$closure") dependencies, however deep, hold nothing of a display"
else
    fail "zunk-cli depends, however deep, on libraries of a display: ${deep//$'\n'/ }"
fi

# What dpkg says each package put on the machine: checked now, and checked gone after removal.
dpkg -L zunk-cli | sort >"$work/cli-files"
for path in /usr/bin/zunk-cli /usr/share/man/man1/zunk-cli.1.gz \
    /usr/share/bash-completion/completions/zunk-cli \
    /usr/share/doc/zunk-cli/copyright /usr/share/doc/zunk-cli/changelog.Debian.gz; do
    grep -qxF "$path" "$work/cli-files" || fail "dpkg -L zunk-cli does not list $path"
    [ -e "$path" ] || fail "$path is not on the machine"
done
for path in /usr/bin/zunk /usr/share/man/man1/zunk.1.gz; do
    if grep -qxF "$path" "$work/cli-files"; then fail "zunk-cli holds the editor's $path"; fi
done
if grep -qE '^/usr/share/(applications|metainfo|icons)/' "$work/cli-files"; then
    fail "zunk-cli holds the editor's desktop files"
fi

# The installed zunk-cli, from the PATH as a user starts it.
version=$(dpkg-query -W -f='${Version}' zunk-cli)
got=$(env -u DISPLAY zunk-cli --version 2>&1) || fail "zunk-cli --version failed: $got"
case $got in *"${version%-*}"*) ;; *) fail "zunk-cli --version says '$got', the package is $version" ;; esac

python3 "$root/scripts/make-test-rom" --seed 7 "$work/test.nes" >/dev/null
crc=$(python3 -c 'import sys, zlib; print("%08X" % zlib.crc32(open(sys.argv[1], "rb").read()))' "$work/test.nes")
if info=$(env -u DISPLAY zunk-cli info "$work/test.nes" 2>&1); then
    grep -qi -- "$crc" <<<"$info" || fail "zunk-cli info does not show the ROM's CRC32 $crc: $info"
else
    fail "zunk-cli info on a synthetic ROM failed: $info"
fi

# The manual page, where man finds it, and the completion, where bash-completion loads it.
where=$(man -w zunk-cli 2>&1) || fail "man -w zunk-cli: $where"
[ "$where" = "/usr/share/man/man1/zunk-cli.1.gz" ] || fail "man -w zunk-cli finds '$where'"
completion=$(bash --norc --noprofile -c '
    source /usr/share/bash-completion/bash_completion || exit 3
    __load_completion zunk-cli && complete -p zunk-cli' 2>&1) || fail "bash-completion does not load zunk-cli's completion: $completion"
case $completion in *"-F _zunk_cli"*) ;; *) fail "zunk-cli completes with '$completion'" ;; esac
# ... and completes the installed program's commands, as after "zunk-cli <Tab>".
# shellcheck disable=SC2016 # expanded by the inner bash
offered=$(cd "$work" && env -u DISPLAY bash --norc --noprofile -c '
    source /usr/share/bash-completion/bash_completion && __load_completion zunk-cli || exit 3
    COMP_WORDS=(zunk-cli "") COMP_CWORD=1 COMP_LINE="zunk-cli " COMP_POINT=9
    _zunk_cli zunk-cli "" zunk-cli && printf "%s\n" "${COMPREPLY[@]}"' 2>&1) || true
commands=$(env -u DISPLAY zunk-cli --help | awk '/^Subcommands:/ { on = 1; next } on && /^[^ ]/ { exit } on && /^  [^ ]/ { print $1 }')
[ -n "$commands" ] || fail "the installed zunk-cli --help lists no commands"
for command in $commands; do
    grep -qxF -- "$command" <<<"$offered" || fail "the installed completion does not offer '$command' (offers: ${offered//$'\n'/ })"
done

# The editor beside it.
install_deb "$deb"
dpkg-query -W -f='${Package} ${Version} ${Status}\n' zunk
dpkg -L zunk | sort >"$work/files"
for path in /usr/bin/zunk /usr/share/man/man1/zunk.1.gz \
    /usr/share/doc/zunk/copyright /usr/share/doc/zunk/changelog.Debian.gz; do
    grep -qxF "$path" "$work/files" || fail "dpkg -L zunk does not list $path"
    [ -e "$path" ] || fail "$path is not on the machine"
done
if grep -qxF /usr/bin/zunk-cli "$work/files"; then fail "zunk holds zunk-cli's /usr/bin/zunk-cli as well"; fi
grep -qE '^/usr/share/applications/[^/]+\.desktop$' "$work/files" || fail "no desktop entry in the package"
grep -qE '^/usr/share/metainfo/[^/]+\.metainfo\.xml$' "$work/files" || fail "no metainfo in the package"
grep -qE '^/usr/share/icons/hicolor/[^/]+/apps/[^/]+\.png$' "$work/files" || fail "no icon in the package"
where=$(man -w zunk 2>&1) || fail "man -w zunk: $where"
[ "$where" = "/usr/share/man/man1/zunk.1.gz" ] || fail "man -w zunk finds '$where'"

# The installed editor, on a display of its own, until its window shows.
Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp >"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
if [ ! -s "$work/display" ]; then
    fail "Xvfb did not start: $(cat "$work/xvfb.log")"
else
    display=:$(head -n1 "$work/display")
    (cd "$work" && exec env DISPLAY="$display" HOME="$work" XDG_CONFIG_HOME="$work/.config" \
        XDG_CACHE_HOME="$work/.cache" XDG_DATA_HOME="$work/.local/share" XDG_STATE_HOME="$work/.local/state" \
        zunk >"$work/zunk.log" 2>&1) &
    zunk_pid=$!
    pids=("$zunk_pid" "${pids[@]}")
    shown=
    for _ in $(seq 200); do
        if window=$(DISPLAY=$display xdotool search --onlyvisible --pid "$zunk_pid" --name ZUNK 2>/dev/null); then
            shown=$window
            break
        fi
        kill -0 "$zunk_pid" 2>/dev/null || break
        sleep 0.1
    done
    if [ -n "$shown" ]; then
        echo "zunk shows its window: $(DISPLAY=$display xdotool getwindowname "${shown%%$'\n'*}")"
    else
        fail "the installed zunk showed no window within 20 s: $(cat "$work/zunk.log")"
    fi
fi
stop_processes

for package in zunk zunk-cli; do
    echo "== apt purge $package"
    apt-get purge -y -q "$package" >"$work/apt.log" 2>&1 || fail "apt-get purge $package failed: $(cat "$work/apt.log")"
    if present "$package"; then
        fail "dpkg still knows $package after the purge: $(dpkg-query -W -f='${Status}' "$package")"
    fi
done
# Every file the packages listed is gone; of their folders, only ones other packages share remain.
while IFS= read -r path; do
    if [ -e "$path" ] && [ ! -d "$path" ]; then
        fail "$path is left after the purge"
    fi
done < <(cat "$work/files" "$work/cli-files")
for folder in /usr/share/doc/zunk /usr/share/doc/zunk-cli; do
    [ ! -e "$folder" ] || fail "$folder is left after the purge"
done

if [ $failures -ne 0 ]; then
    echo "tst_install_deb: $failures failures" >&2
    exit 1
fi
echo "PASS"
