#!/usr/bin/env bash
# Compiles each SOURCE again exactly as the build does (its command in the build's
# compile_commands.json, into a throw-away object) and fails when the compiler says
# anything at all: a build that prints notes hides the warnings that matter among them.
#   check_quiet_compile.sh BUILD_DIR SOURCE...
set -u
build=$1
shift
commands=$build/compile_commands.json
[ -f "$commands" ] || { echo "FAIL: $commands is missing (CMAKE_EXPORT_COMPILE_COMMANDS)"; exit 1; }
out=$(mktemp -d "${TMPDIR:-/tmp}/tublo-quiet.XXXXXX") || exit 1
trap 'rm -rf "$out"' EXIT
failures=0
for source in "$@"; do
    # CMake writes one entry per source: "directory", "command", then "file".
    entry=$(awk -v want="\"file\": \"$source\"" '
        /"directory":/ { dir = $0 } /"command":/ { cmd = $0 }
        index($0, want) { print dir; print cmd; exit }' "$commands")
    [ -n "$entry" ] || { echo "FAIL: $source is not in $commands"; failures=$((failures + 1)); continue; }
    dir=$(sed -n '1s/^ *"directory": "\(.*\)",$/\1/p' <<<"$entry")
    cmd=$(sed -n '2s/^ *"command": "\(.*\)",$/\1/p' <<<"$entry" | sed 's/\\"/"/g; s/\\\\/\\/g')
    # The object goes to the throw-away folder, never over the build's own.
    cmd=$(sed "s| -o [^ ]* | -o $out/object.o |" <<<"$cmd")
    said=$(cd "$dir" && eval "$cmd" 2>&1)
    status=$?
    if [ "$status" -ne 0 ] || [ -n "$said" ]; then
        echo "FAIL: compiling $source said (exit $status):"
        echo "$said"
        failures=$((failures + 1))
    else
        echo "ok: $source compiles without a word"
    fi
done
[ "$failures" -eq 0 ]
