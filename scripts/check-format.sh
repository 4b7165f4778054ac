#!/usr/bin/env bash
# Checks that every tracked C/C++ file under game/ platform/ tools/ tests/ bench/ is laid
# out as clang-format 14 lays it out with the root .clang-format, naming each file that
# differs (exit 1); with --fix, reformats those files instead. Pinned to version 14 (Debian
# 12's clang-format-14, installed here when missing): other versions break lines otherwise.
#   check-format.sh [--fix]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
fix=false
case "${1:-}" in
  --fix) fix=true ;;
  "") ;;
  *) echo "usage: check-format.sh [--fix]" >&2; exit 2 ;;
esac

# clang-format 14: the versioned program, else an unversioned one that is 14.
is_14() { "$1" --version 2>/dev/null | grep -Eq 'clang-format version 14\.'; }
find_clang_format() {
  local c
  for c in "${CLANG_FORMAT:-}" clang-format-14 clang-format; do
    [ -n "$c" ] && command -v "$c" >/dev/null && is_14 "$c" && { echo "$c"; return 0; }
  done
  return 1
}
if ! cf=$(find_clang_format); then
  "$root/scripts/install-deps.sh" clang-format-14 || echo "check-format: clang-format-14 was not installed" >&2
  if ! cf=$(find_clang_format); then
    echo "check-format: clang-format 14 is needed (package clang-format-14, or CLANG_FORMAT=...)" >&2
    # Under CI a missing tool is a failure; elsewhere the check is left out, and says so.
    [ "${CI:-}" = "true" ] && exit 1
    echo "check-format: not checked" >&2
    exit 0
  fi
fi

cd "$root"
mapfile -d '' files < <(git ls-files -z -- game platform tools tests bench |
  grep -zE '\.(c|cc|cpp|cxx|h|hh|hpp|hxx)$')
[ ${#files[@]} -gt 0 ] || { echo "check-format: no sources found under $root" >&2; exit 1; }

if $fix; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 32 -P "$(nproc 2>/dev/null || echo 2)" "$cf" -i --style=file
  exit 0
fi
# --dry-run --Werror names each file that would change, with the first place it differs.
if ! out=$(printf '%s\0' "${files[@]}" |
  xargs -0 -n 32 -P "$(nproc 2>/dev/null || echo 2)" "$cf" --dry-run --Werror --style=file 2>&1); then
  bad=$(grep -oE '^[^:]+\.(c|cc|cpp|cxx|h|hh|hpp|hxx):[0-9]+' <<<"$out" | cut -d: -f1 | sort -u)
  [ -n "$bad" ] || { echo "$out" >&2; echo "check-format: $cf failed" >&2; exit 1; }
  echo "check-format: these files are not laid out as $cf lays them out:"
  sed 's/^/  /' <<<"$bad"
  echo "check-format: run scripts/check-format.sh --fix (or $cf -i FILE) and commit the result"
  exit 1
fi
echo "check-format: ${#files[@]} files laid out as $cf lays them out"
