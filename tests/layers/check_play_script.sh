#!/usr/bin/env bash
# ./play.sh as a newcomer runs it, with cmake, dpkg-query and the game stood in for by
# recorders: it must build the game's program alone (not the tests, benchmarks and fuzz
# targets ./test.sh builds), then start that program from data/ with the words it was given.
#   check_play_script.sh SOURCE_DIR
set -u
source=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/tublo-play.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/build"
# Every package counts as installed, so install-deps.sh asks apt for nothing.
printf '#!/bin/sh\nprintf "install ok installed"\n' >"$work/bin/dpkg-query"
cat >"$work/bin/cmake" <<'SHIM'
#!/bin/sh
echo "$*" >>"$PLAY_LOG/cmake"
if [ "$1" = "--build" ]; then
    mkdir -p "$2/game"
    printf '#!/bin/sh\necho "$PWD $*" >"$PLAY_LOG/game"\n' >"$2/game/tublo"
    chmod +x "$2/game/tublo"
fi
SHIM
chmod +x "$work/bin/dpkg-query" "$work/bin/cmake"
PLAY_LOG=$work PATH="$work/bin:$PATH" BUILD_DIR=$work/build "$source/play.sh" --window ||
    { echo "FAIL: play.sh ended with $?"; exit 1; }
failures=0
builds=$(grep -- '^--build' "$work/cmake")
echo "cmake was asked to: $builds"
[ "$(grep -c . <<<"$builds")" -eq 1 ] || { echo "FAIL: not exactly one build"; failures=1; }
# One target, the game's program: anything else (all, tests, benchmarks) costs minutes.
if [ "$(grep -o -- '--target' <<<"$builds" | wc -l)" -ne 1 ] || [[ ! "$builds" =~ --target\ tublo$ ]]; then
    echo "FAIL: the build is not limited to the game's program (--target tublo)"
    failures=1
fi
started=$(cat "$work/game" 2>/dev/null)
[ "$started" = "$source/data --window" ] ||
    { echo "FAIL: the game was started as '$started', not from $source/data with --window"; failures=1; }
[ "$failures" -eq 0 ] && echo "PASS: play.sh built the game alone and started it from data/"
[ "$failures" -eq 0 ]
