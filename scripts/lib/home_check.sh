# shellcheck shell=bash
# The tests must leave the user's home alone. These are the files in it that they could touch:
# Qt's and ZUNK's own (QtProject.conf, Qt caches, anything named zunk) in the config, cache, data
# and state folders, each with its time of change and size. Other programs' files there are not
# listed, so that they may change during a run, nor the cache where scripts/windows keeps the
# libraries it builds for Windows, on purpose.
zunk_home_snapshot() {
    local root windows_cache=${ZUNK_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zunk}
    for root in "${XDG_CONFIG_HOME:-$HOME/.config}" "${XDG_CACHE_HOME:-$HOME/.cache}" \
        "${XDG_DATA_HOME:-$HOME/.local/share}" "${XDG_STATE_HOME:-$HOME/.local/state}"; do
        [ -d "$root" ] || continue
        find "$root" -path "$windows_cache" -prune -o \
            \( -ipath '*zunk*' -o -ipath '*qtproject*' -o -ipath '*/qt6*' -o -ipath '*qtshadercache*' \) \
            -printf '%p %T@ %s\n' 2>/dev/null || true
    done | LC_ALL=C sort
}

# Fails, listing the changes, when the home's snapshot differs from the one taken before.
zunk_home_unchanged() {
    local before=$1 after
    after=$(zunk_home_snapshot)
    if [ "$before" != "$after" ]; then
        echo "The tests changed Qt's or ZUNK's files in $HOME (before, after):"
        diff <(printf '%s\n' "$before") <(printf '%s\n' "$after") || true
        return 1
    fi
}
