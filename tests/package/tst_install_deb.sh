#!/usr/bin/env bash
# Installs the built Debian package with apt, tries the installed programs as a user would, then
# removes it and checks that nothing of it is left. Whatever happens, the machine is left as it was
# found: the package, and any package that apt brought in for it, are purged on the way out.
# Needs root, apt, Xvfb, xdotool, man-db and bash-completion (scripts/test installs them).
# Usage: tst_install_deb.sh <zunk_VERSION_ARCH.deb>
set -euo pipefail

deb=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

if [ "$(id -u)" -ne 0 ]; then
    echo "tst_install_deb: needs root, to install the package" >&2
    exit 2
fi
# Whether dpkg has anything of the package: installed, half-installed or its configuration left
# ("un" and "pn", and no entry at all, are the states of a package that is not there).
zunk_present() {
    local state
    state=$(dpkg-query -W -f='${db:Status-Abbrev}' zunk 2>/dev/null) || return 1
    case $state in un* | pn* | "") return 1 ;; esac
}
if zunk_present; then
    echo "tst_install_deb: the package zunk is already installed; remove it first, so that" \
         "this test can leave the machine as it found it" >&2
    exit 2
fi

export DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8
work=$(mktemp -d "${TMPDIR:-/tmp}/zunk-deb.XXXXXX")
cached_debs() {
    find /var/cache/apt/archives -maxdepth 1 -name '*.deb' 2>/dev/null | sort
}
installed_packages() {
    dpkg-query -W -f='${db:Status-Abbrev} ${Package}:${Architecture}\n' | awk '$1 == "ii" { print $2 }' | sort
}
# What apt brought in with the package, taken from just before to just after its install, so
# that what another program installs later is not counted.
record_brought() {
    [ -f "$work/before" ] && [ ! -f "$work/brought" ] || return 0
    { installed_packages | comm -13 "$work/before" - | grep -v '^zunk:' || true; } >"$work/brought"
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
    if zunk_present; then
        apt-get purge -y -q zunk >/dev/null 2>&1 || dpkg --purge zunk >/dev/null 2>&1 || true
    fi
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

echo "== apt install $(basename "$deb")"
installed_packages >"$work/before"
cached_debs >"$work/cached"
apt-get install -y -q --no-install-recommends "$deb" >"$work/apt.log" 2>&1 || {
    record_brought
    cat "$work/apt.log" >&2
    echo "tst_install_deb: apt could not install the package" >&2
    exit 1
}
record_brought
dpkg-query -W -f='${Package} ${Version} ${Status}\n' zunk
[ -s "$work/brought" ] && echo "apt brought in with it: $(tr '\n' ' ' <"$work/brought")"

# What dpkg says the package put on the machine: checked now, and checked gone after removal.
dpkg -L zunk | sort >"$work/files"
for path in /usr/bin/zunk /usr/bin/zunk-cli \
    /usr/share/man/man1/zunk.1.gz /usr/share/man/man1/zunk-cli.1.gz \
    /usr/share/bash-completion/completions/zunk-cli \
    /usr/share/doc/zunk/copyright /usr/share/doc/zunk/changelog.Debian.gz; do
    grep -qxF "$path" "$work/files" || fail "dpkg -L zunk does not list $path"
    [ -e "$path" ] || fail "$path is not on the machine"
done
grep -qE '^/usr/share/applications/[^/]+\.desktop$' "$work/files" || fail "no desktop entry in the package"
grep -qE '^/usr/share/metainfo/[^/]+\.metainfo\.xml$' "$work/files" || fail "no metainfo in the package"
grep -qE '^/usr/share/icons/hicolor/[^/]+/apps/[^/]+\.png$' "$work/files" || fail "no icon in the package"

# The installed zunk-cli, from the PATH as a user starts it.
version=$(dpkg-query -W -f='${Version}' zunk)
got=$(env -u DISPLAY zunk-cli --version 2>&1) || fail "zunk-cli --version failed: $got"
case $got in *"${version%-*}"*) ;; *) fail "zunk-cli --version says '$got', the package is $version" ;; esac

python3 "$root/scripts/make-test-rom" --seed 7 "$work/test.nes" >/dev/null
crc=$(python3 -c 'import sys, zlib; print("%08X" % zlib.crc32(open(sys.argv[1], "rb").read()))' "$work/test.nes")
if info=$(env -u DISPLAY zunk-cli info "$work/test.nes" 2>&1); then
    grep -qi -- "$crc" <<<"$info" || fail "zunk-cli info does not show the ROM's CRC32 $crc: $info"
else
    fail "zunk-cli info on a synthetic ROM failed: $info"
fi

# The manual pages, where man finds them, and the completion, where bash-completion loads it.
for page in zunk zunk-cli; do
    where=$(man -w "$page" 2>&1) || fail "man -w $page: $where"
    [ "$where" = "/usr/share/man/man1/$page.1.gz" ] || fail "man -w $page finds '$where'"
done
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

echo "== apt purge zunk"
apt-get purge -y -q zunk >"$work/apt.log" 2>&1 || fail "apt-get purge zunk failed: $(cat "$work/apt.log")"
if zunk_present; then
    fail "dpkg still knows zunk after the purge: $(dpkg-query -W -f='${Status}' zunk)"
fi
# Every file the package listed is gone; of its folders, only ones other packages share remain.
while IFS= read -r path; do
    if [ -e "$path" ] && [ ! -d "$path" ]; then
        fail "$path is left after the purge"
    fi
done <"$work/files"
for folder in /usr/share/doc/zunk /usr/share/lintian/overrides/zunk; do
    [ ! -e "$folder" ] || fail "$folder is left after the purge"
done

if [ $failures -ne 0 ]; then
    echo "tst_install_deb: $failures failures" >&2
    exit 1
fi
echo "PASS"
