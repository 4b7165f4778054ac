#!/usr/bin/env bash
# Every path a guide names exists: each `backticked` word with a slash in it (and no
# space, wildcard, <placeholder> or build-folder prefix) must be a file or folder under
# ROOT. A guide that names a moved or removed file fails here, listing what is missing.
#   check_doc_paths.sh ROOT DOC...
set -euo pipefail
root=${1:?usage: check_doc_paths.sh ROOT DOC...}
shift
[ $# -gt 0 ] || { echo "usage: check_doc_paths.sh ROOT DOC..." >&2; exit 2; }
missing=0 checked=0
for doc in "$@"; do
    [ -f "$doc" ] || { echo "no such guide: $doc"; exit 1; }
    while IFS= read -r word; do
        case "$word" in
            *" "* | *"*"* | *"<"* | *'$'* | build/* | build-*/* | /* | ../* | http* | --*) continue ;;
            */*) ;;
            *) continue ;;
        esac
        path=${word%/}
        checked=$((checked + 1))
        if [ ! -e "$root/$path" ]; then
            echo "$(basename "$doc"): \`$word\` does not exist"
            missing=$((missing + 1))
        fi
    done < <(grep -o '`[^`]*`' "$doc" | tr -d '`' | sort -u)
done
if [ "$checked" -eq 0 ]; then
    echo "no paths found in $*: the check would prove nothing"
    exit 1
fi
echo "$checked paths checked, $missing missing"
[ "$missing" -eq 0 ]
