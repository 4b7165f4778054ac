#!/usr/bin/env bash
# The soak: long random play on the shipped data through tublo-replay (it must end with
# exit 0 and every frame run; in a sanitizer build any fault stops it), and a lost-surface
# storm whose final state and frame must equal the same play without losses.
#   soak.sh play|storm SEED FRAMES TUBLO_REPLAY SOAK_SCRIPTS DATA_DIR WORK_DIR
set -u
mode=$1 seed=$2 frames=$3 replay=$4 scripts=$5 data=$6 work=$7
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$work" && mkdir -p "$work" || fail "cannot make $work"

run() {
    "$replay" --dir "$data" "$1" >"$1.log" 2>&1
    local code=$?
    [ "$code" -eq 0 ] || { tail -n 30 "$1.log"; fail "$1 exited with $code"; }
}
frame_of() { sed -n 's/^{"frame":\([0-9]*\).*/\1/p' "$1"; }

case $mode in
    play)
        "$scripts" play "$seed" "$frames" "$work/play" || fail "cannot write the script"
        run "$work/play.txt"
        played=$(frame_of "$work/play.json")
        [ -n "$played" ] && [ "$played" -ge "$frames" ] || fail "ran ${played:-no} frames of $frames"
        echo "random play, seed $seed: $played frames"
        ;;
    storm)
        "$scripts" storm "$seed" "$frames" "$work" || fail "cannot write the scripts"
        run "$work/calm.txt"
        run "$work/storm.txt"
        losses=$(grep -c '^lose' "$work/storm.txt")
        cmp -s "$work/calm.json" "$work/storm.json" || {
            diff <(tr ',' '\n' <"$work/calm.json") <(tr ',' '\n' <"$work/storm.json") | head -20
            fail "the state after $losses losses differs from the calm run's"
        }
        cmp -s "$work/calm.png" "$work/storm.png" || fail "the last frame after $losses losses differs"
        echo "storm, seed $seed: $losses losses over $(frame_of "$work/storm.json") frames, state and frame unchanged"
        ;;
    *) fail "unknown mode $mode" ;;
esac
