#!/usr/bin/env bash
# SIGINT, SIGTERM and SIGHUP at moments spread over a 112-level import, a 112-level export into
# new folders and one over an existing set (--force), their writes slowed by strace so that most
# signals land inside them. Every run must be all or nothing: the ROM byte for byte as before or
# wholly imported, the new folder absent or complete, the replaced set all old or all new, no
# temporary file left, the exit status 0 or 128 + the signal, and an interrupted writer saying so.
# Each signal is sent twice: the second must not stop the putting back that the first began.
# Skipped, with one line, where strace is missing or may not trace.
# usage: tst_signals.sh ZUNK_CLI
set -euo pipefail
zunk=$1
if ! command -v strace >/dev/null || ! strace -f -o /dev/null true 2>/dev/null; then
    echo "Skipped: strace is not installed or may not trace here, so no signal can be aimed at the writes"
    exit 77
fi
# LeakSanitizer cannot look for leaks in a traced process (a sanitizer build's runs would all fail).
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

python3 - <<'PY'
import random
for seed, name in ((1, "a.nes"), (2, "b.nes")):
    rng = random.Random(seed)
    rom = bytearray(rng.getrandbits(8) for _ in range(16 + 131072 + 65536))
    rom[0:6] = b"NES\x1a\x08\x08"
    open(name, "wb").write(rom)
PY
"$zunk" export b.nes all -f bin -o levels >/dev/null # no level CRC32: none is held back as stale
"$zunk" export a.nes all -f tmx -o old >/dev/null

# The slowed system calls of each kind of run: the level writes and the flush for import; the
# files' writes, the names they take and the folder flushes for export.
slow_import=(-e inject=pwrite64:delay_enter=5000 -e inject=fdatasync:delay_enter=50000)
slow_export=(-e inject=write:delay_enter=2000 -e inject=linkat:delay_enter=5000
    -e inject=renameat2:delay_enter=5000 -e inject=fsync:delay_enter=50000)

# Starts one run in folder $1 of kind $2 under strace; its process number goes to $1/pid (the shell
# that writes it then becomes zunk-cli).
start() {
    local dir=$1 kind=$2 slow
    case $kind in
    import)
        cp a.nes "$dir/rom.nes"
        set -- import "$dir/rom.nes" levels
        slow=("${slow_import[@]}")
        ;;
    export)
        set -- export b.nes all -f tmx -o "$dir/new/maps"
        slow=("${slow_export[@]}")
        ;;
    force)
        cp -a old "$dir/set"
        set -- export b.nes all -f tmx -o "$dir/set" --force
        slow=("${slow_export[@]}")
        ;;
    esac
    # shellcheck disable=SC2016 # the inner shell expands them
    # A background job ignores SIGINT unless given back the default, which a terminal's command has.
    env --default-signal=INT strace -f -o /dev/null "${slow[@]}" sh -c 'echo $$ >"$0"; exec "$@"' "$dir/pid" "$zunk" "$@" \
        >"$dir/out" 2>"$dir/err" &
    echo $! >"$dir/job"
}

# The outcome of a run that was not interrupted, and how long it took.
declare -A took
for kind in import export force; do
    mkdir "whole-$kind"
    began=$(date +%s%N)
    start "whole-$kind" "$kind"
    wait "$(cat "whole-$kind/job")"
    took[$kind]=$((($(date +%s%N) - began) / 1000000))
done
cp whole-import/rom.nes imported.nes
cp -a whole-export/new/maps new
cmp -s imported.nes a.nes && { echo "the import changed nothing"; exit 1; }
diff -r new old >/dev/null && { echo "the export over the old set changed nothing"; exit 1; }
diff -r whole-force/set new >/dev/null || { echo "the export over the old set did not give the new set"; exit 1; }

failures=0
declare -A landed=([import]=0 [export]=0 [force]=0 [INT]=0 [TERM]=0 [HUP]=0)
fail() {
    echo "FAIL $*"
    failures=$((failures + 1))
}

# Checks run $1 (kind $2, signal $3, sent after $4 ms).
check() {
    local dir=$1 kind=$2 signal=$3 moment=$4 status err what
    status=$(cat "$dir/status")
    err=$(cat "$dir/err")
    what="$kind SIG$signal after ${moment} ms: exit $status"
    local code
    code=$((128 + $(kill -l "$signal")))
    if [[ $status != 0 && $status != "$code" ]]; then
        fail "$what, not 0 or $code: $err"
        return
    fi
    if [[ -n $err && ! $err =~ ^zunk-cli:\ .*:\ interrupted\ by\ SIG$signal\;\ .*nothing\ was\ written$ &&
        ! $err =~ ^zunk-cli:\ .*:\ interrupted\ by\ SIG$signal\;\ .*so\ the\ ROM\ is\ as\ it\ was$ ]]; then
        fail "$what, message: $err"
        return
    fi
    [[ $status == 0 && -n $err ]] && fail "$what, yet a message: $err"
    [[ $status != 0 || -z $err ]] || return 0
    # Landed inside the writes: what was written had to be put back.
    if [[ $err == *"got back"* || $err == *"taken back"* ]]; then
        landed[$kind]=$((landed[$kind] + 1))
        landed[$signal]=$((landed[$signal] + 1))
    fi
    case $kind in
    import)
        # Interrupted with a message: as before. Without one the signal came before the writes or
        # after the last flush: as before, or wholly imported.
        if cmp -s "$dir/rom.nes" a.nes; then
            [[ $status == 0 ]] && fail "$what, yet nothing was imported"
        elif cmp -s "$dir/rom.nes" imported.nes; then
            [[ -n $err ]] && fail "$what, wholly imported, yet: $err"
        else
            fail "$what: the ROM is neither as before nor wholly imported"
        fi
        ;;
    export)
        if [[ -e $dir/new ]]; then
            diff -r "$dir/new/maps" new >/dev/null || fail "$what: a part of the set stayed: $(find "$dir/new" | wc -l) names"
            [[ -n $err ]] && fail "$what, the set is there, yet: $err"
        fi
        [[ $status == 0 && ! -e $dir/new ]] && fail "$what, yet no set"
        ;;
    force)
        if diff -r "$dir/set" old >/dev/null; then
            [[ $status == 0 ]] && fail "$what, yet the old set is there"
        elif diff -r "$dir/set" new >/dev/null; then
            [[ -n $err ]] && fail "$what, the new set is there, yet: $err"
        else
            fail "$what: the set is a mix of old and new files"
        fi
        ;;
    esac
    return 0
}

# Five rounds; in each every kind gets every signal at a moment of its own fifth of the run's time
# (and a little past it), all nine runs at once.
runs=0
for round in 0 1 2 3 4; do
    declare -A moment=()
    for kind in import export force; do
        for signal in INT TERM HUP; do
            dir=$kind-$signal-$round
            mkdir "$dir"
            moment[$dir]=$((took[$kind] * (round * 1000 + RANDOM % 1000) * 11 / 50000))
            start "$dir" "$kind"
        done
    done
    for kind in import export force; do
        for signal in INT TERM HUP; do
            dir=$kind-$signal-$round
            (
                until [[ -s $dir/pid ]]; do sleep 0.005; done
                sleep "$(printf '%d.%03d' $((moment[$dir] / 1000)) $((moment[$dir] % 1000)))"
                kill -s "$signal" "$(cat "$dir/pid")" 2>/dev/null || true
                # Once more, most often while the import puts back: that must not stop it.
                sleep 0.05
                kill -s "$signal" "$(cat "$dir/pid")" 2>/dev/null || true
            ) &
        done
    done
    for kind in import export force; do
        for signal in INT TERM HUP; do
            dir=$kind-$signal-$round
            status=0
            wait "$(cat "$dir/job")" 2>/dev/null || status=$?
            echo "$status" >"$dir/status"
        done
    done
    wait # the helpers that sent the signals
    for kind in import export force; do
        for signal in INT TERM HUP; do
            dir=$kind-$signal-$round
            check "$dir" "$kind" "$signal" "${moment[$dir]}"
            runs=$((runs + 1))
        done
    done
    # No temporary file stays in any folder written.
    leftovers=$(find ./*-"$round" -name '.*' -not -name '.' | head -3)
    [[ -z $leftovers ]] || fail "temporary files left: $leftovers"
done

echo "$runs runs; put back: import ${landed[import]}, export ${landed[export]}, export --force ${landed[force]}"
for what in import export force INT TERM HUP; do
    ((landed[$what] > 0)) || fail "no $what run was interrupted inside its writes"
done
((failures == 0))
