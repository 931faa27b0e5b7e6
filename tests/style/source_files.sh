# The files of the source tree, one per line, relative to its root: what git tracks, and files not
# yet added that .gitignore does not exclude, so a new file is checked before its first commit.
# Outside a git checkout (a source archive), every file but the build folders'.
# shellcheck shell=bash

# zunk_source_files <source root>
zunk_source_files() {
    local root=$1 file
    if command -v git >/dev/null 2>&1 && git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git -C "$root" ls-files --cached --others --exclude-standard | while IFS= read -r file; do
            # A tracked file deleted in the working tree is no source any more.
            [ -f "$root/$file" ] && printf '%s\n' "$file"
        done | sort -u
    else
        (cd "$root" && find . \( -path './build*' -o -path ./.git -o -path ./.cache \) -prune -o -type f -print \
            | sed 's|^\./||' | sort)
    fi
}
