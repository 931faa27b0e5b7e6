#!/usr/bin/env bash
# The README's command for building by hand installs the same Debian packages as the scripts
# (ZUNK_BUILD_PACKAGES in scripts/lib/common.sh): a package added to one and not the other leaves a
# reader with a build that fails, or the scripts with one the README does not need.
# Usage: tst_readme_packages.sh <source folder>
set -euo pipefail

root=$1
# shellcheck source=../../scripts/lib/common.sh
source "$root/scripts/lib/common.sh"

line=$(grep -E '^ +sudo apt-get install --no-install-recommends ' "$root/README.md" || true)
if [ -z "$line" ] || [ "$(wc -l <<<"$line")" -ne 1 ]; then
    echo "FAIL: README.md has no single 'sudo apt-get install --no-install-recommends ...' line" >&2
    exit 1
fi
readme=$(tr -s ' ' '\n' <<<"${line##*--no-install-recommends }" | sed '/^$/d' | sort -u)
scripts=$(printf '%s\n' "${ZUNK_BUILD_PACKAGES[@]}" | sort -u)

failures=0
for package in $(comm -13 <(echo "$readme") <(echo "$scripts")); do
    echo "FAIL: scripts/lib/common.sh installs $package, the README's build-by-hand line does not" >&2
    failures=$((failures + 1))
done
for package in $(comm -23 <(echo "$readme") <(echo "$scripts")); do
    echo "FAIL: the README's build-by-hand line installs $package, scripts/lib/common.sh does not" >&2
    failures=$((failures + 1))
done
if [ $failures -ne 0 ]; then
    exit 1
fi
echo "PASS"
