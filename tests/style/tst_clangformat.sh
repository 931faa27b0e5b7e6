#!/usr/bin/env bash
# Every C++ source is laid out as .clang-format says, so the layout is kept by the build and a
# change never carries unrelated reformatting. Skipped, with one line, where clang-format is missing.
# Usage: tst_clangformat.sh <source root>
set -euo pipefail

root=$1
# shellcheck source=source_files.sh
source "$(dirname "$0")/source_files.sh"

if ! command -v clang-format >/dev/null 2>&1; then
    echo "Skipped: clang-format is not installed, so the C++ layout is not checked"
    exit 77
fi

files=()
while IFS= read -r file; do
    case $file in *.cpp | *.h) files+=("$file") ;; esac
done < <(zunk_source_files "$root")
if [ ${#files[@]} -eq 0 ]; then
    echo "FAIL: no C++ source found under $root" >&2
    exit 1
fi

# One run over every file: each line it prints names its file first.
cd "$root"
if report=$(clang-format --dry-run -Werror "${files[@]}" 2>&1); then
    echo "PASS: ${#files[@]} C++ files laid out as .clang-format says ($(clang-format --version))"
    exit 0
fi
echo "$report" | head -n 40 >&2
bad=$(grep -E '^[^:]+:[0-9]+:[0-9]+: error: code should be clang-formatted' <<<"$report" | cut -d: -f1 | sort -u || true)
if [ -n "$bad" ]; then
    echo "FAIL: not laid out as .clang-format says (clang-format -i FILE lays one out):" >&2
    while IFS= read -r file; do echo "    $file"; done <<<"$bad" >&2
else
    echo "FAIL: clang-format could not check the sources" >&2
fi
exit 1
