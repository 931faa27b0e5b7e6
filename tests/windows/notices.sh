#!/usr/bin/env bash
# The licences a Windows folder ships (the portable folder, the zip unpacked, the installed
# folder): ZUNK's own, and a "File:" line in THIRD-PARTY-NOTICES.txt for every DLL in it, whose
# licence texts are there and not empty. A DLL added to the folder without its notice fails here.
# Usage: notices.sh <folder>
set -euo pipefail

folder=${1:?folder}
notices=$folder/THIRD-PARTY-NOTICES.txt
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

if ! grep -qs 'MIT License' "$folder/LICENSE.txt"; then
    fail "no MIT LICENSE.txt in $folder"
fi
if [ ! -s "$notices" ]; then
    fail "no THIRD-PARTY-NOTICES.txt in $folder"
    exit 1
fi
listed=$(tr -d '\r' <"$notices" | sed -n 's/^File: //p')
while IFS= read -r dll; do
    name=${dll#"$folder"/}
    name=${name//\//\\}
    grep -qixF -- "$name" <<<"$listed" || fail "$name ships without a notice"
done < <(find "$folder" -type f -iname '*.dll' | LC_ALL=C sort)
while IFS= read -r text; do
    [ -s "$folder/${text//\\//}" ] || fail "$text is named in the notices but missing or empty"
done < <(tr -d '\r' <"$notices" | grep -o 'LICENSES\\[A-Za-z0-9._-]*\.txt' | LC_ALL=C sort -u)
grep -q $'\r$' "$notices" || fail "THIRD-PARTY-NOTICES.txt has no CRLF line ends"
echo "$(grep -c . <<<"$listed") DLLs with notices, $failures failures"
[ "$failures" -eq 0 ]
