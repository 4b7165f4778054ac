#!/usr/bin/env bash
# Demo test of the real game: `tublo --record` on a virtual X display (Xvfb, SDL's dummy
# audio) while keys are pressed through the X server as a player would press them, on a
# small level (demo-level.dat): walk and pick up two guns, a death by the monster, R, the
# rapid-fire gun and the pistol fired, a jump, a stall (the process stopped for a second),
# the focus lost and found, the pause key, the level's end and its closing message. Then the
# game is stopped, the screen photographed, and the recording cut by a fatal signal. tublo-replay
# must play the demo as recorded (every digest equal) and show the photographed frame as its
# last (or, when the game was stopped in the middle of showing its last frame, the one before
# it). Two short recordings, one ended by ESC and one by SIGTERM (which the game takes as a
# close), must each end with an equal closing digest.
#   demo.sh TUBLO_PROGRAM TUBLO_REPLAY DATA_DIR WORK_DIR
# Exits 77 (skipped, saying why) when a program, the data or a tool is missing; under
# CI=true a missing tool is a failure.
set -u

title="Tublo v0.1 BETA"
here=$(cd "$(dirname "$0")" && pwd)
skip() {
    echo "SKIP: $*"
    [ "${CI:-}" = "true" ] && exit 1
    exit 77
}
fail() { echo "FAIL: $*"; exit 1; }

if [ "${1:-}" = "--inside" ]; then
    # ---- On the virtual display ------------------------------------------------------------
    exe=$2 replay=$3 work=$4
    cd "$work/data" || fail "no working copy of data/"
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
    deadline() { echo $((SECONDS + $1)); }
    find_window() {
        for w in $(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null); do
            xwininfo -id "$w" 2>/dev/null | grep -q 'IsViewable' && { echo "$w"; return; }
        done
    }
    # Starts the game recording into $1; sets pid and window.
    start() {
        SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11 "$exe" --record "$1" --every 30 >"$work/tublo.log" 2>&1 &
        pid=$!
        window=""
        local until
        until=$(deadline 60)
        while [ -z "$window" ] && [ "$SECONDS" -lt "$until" ] && kill -0 "$pid" 2>/dev/null; do
            sleep 0.1
            window=$(find_window)
        done
        [ -n "$window" ] || { cat "$work/tublo.log"; fail "no window titled '$title' appeared within 60 seconds"; }
        # SDL may replace its first window while it sets up the renderer: the one shown a
        # second later is the game's.
        sleep 1
        window=$(find_window)
        [ -n "$window" ] && xdotool windowfocus --sync "$window" || fail "could not focus the game's window"
    }
    hold() { xdotool keydown "$1"; sleep "$2"; xdotool keyup "$1"; sleep 0.1; }
    tap() { hold "$1" 0.15; }

    # ---- The session -------------------------------------------------------------------------
    start "$work/play.demo"
    tap space                  # a game
    hold Right 0.4             # the pistol and the rapid-fire gun
    sleep 8                    # the monster comes and beats the player: a death, the level again
    tap r                      # and R: the level once more
    hold Right 0.4
    tap 3
    hold space 0.6             # the rapid-fire gun at the monster
    tap 1
    tap space
    tap space                  # the pistol
    tap Up
    sleep 0.6                  # a jump
    xdotool keydown Right
    sleep 0.7
    kill -STOP "$pid"          # a stall: the game stopped for a second, walking
    sleep 1
    kill -CONT "$pid"
    sleep 0.5
    root=$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')
    xdotool keyup Right
    xdotool windowfocus "$root"  # the focus lost (full screen: the display is lost too)
    sleep 0.7
    xdotool windowfocus --sync "$window"
    xdotool keydown Right
    sleep 7                    # to the level's end (5 s at full pace): the closing message
    xdotool keyup Right
    tap p                      # the pause key, where the host has one
    sleep 1
    tap p
    sleep 1.5
    # The last frame on the screen, kept there while it is photographed; then the recording
    # is cut short by a fatal signal, as a crash would cut it.
    kill -STOP "$pid"
    sleep 0.3
    import -window root "$work/screen.png" 2>/dev/null || fail "could not photograph the screen"
    kill -SEGV "$pid"
    kill -CONT "$pid"
    wait "$pid"
    code=$?
    [ "$code" -ne 0 ] || fail "the game ended normally after a fatal signal"
    convert "$work/screen.png" -crop 640x480+192+144 +repage "$work/screen-frame.png" || fail "could not crop the photograph"

    # ---- A short session that ends with ESC -------------------------------------------------
    start "$work/esc.demo"
    tap space
    hold Right 0.5
    tap Escape
    until=$(deadline 60)
    while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$until" ]; do sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && fail "the game was still running 60 seconds after ESC"
    wait "$pid" || { cat "$work/tublo.log"; fail "the game recording esc.demo exited with $?"; }

    # ---- And one that SIGTERM ends: the game closes as on a close request ------------------
    start "$work/term.demo"
    tap space
    hold Right 0.5
    kill -TERM "$pid"
    wait "$pid" || { cat "$work/tublo.log"; fail "the game recording term.demo exited with $? after SIGTERM"; }
    exit 0
fi

# ---- Outside: check what is needed, set up, run on the display, then check the demos ----------
exe=${1:-} replay=${2:-} data=${3:-} work=${4:-}
[ -n "$exe" ] && [ -x "$exe" ] || skip "the tublo program is not built"
[ -n "$replay" ] && [ -x "$replay" ] || skip "tublo-replay is not built"
[ -f "$data/tublo.ini" ] || skip "$data/tublo.ini is missing"
for tool in Xvfb xauth mcookie xdotool xwininfo import convert compare; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (Debian packages xvfb xauth util-linux xdotool x11-utils imagemagick)"
done
rm -rf "$work"
mkdir -p "$work"
cp -R "$data" "$work/data" || fail "cannot copy $data"
cp "$here/demo-level.dat" "$work/data/levels.dat" || fail "cannot copy the test level"
# The player's folders are the test's own, and the picture is scaled by whole multiples, so
# the photographed frame is the game's 640x480 in the middle of the 1024x768 screen.
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/share"
mkdir -p "$XDG_CONFIG_HOME/tublo"
printf 'scaling = integer\n' >"$XDG_CONFIG_HOME/tublo/tublo-desktop.ini"
"$here/../support/virtual_display.sh" "$0" --inside "$exe" "$replay" "$work" || exit 1

demo=$work/play.demo
echo "recorded: $(grep -c . "$demo") lines"
# What the game looked at: every key of the session, the lost display, the cut.
for line in "press SPACE" "press RIGHT" "press R" "press 3" "press 1" "press UP" "lose" \
    "# the recording ended here, after frame "; do
    grep -q "^$line" "$demo" || fail "the demo holds no '$line' line"
done
frames=$(sed -n 's/^# the recording ended here, after frame \([0-9]*\): signal 11$/\1/p' "$demo")
[ -n "$frames" ] || fail "the demo does not say it was cut by signal 11 after a frame"

# Played back: every digest equal; the death, the shots and the closing message seen; the
# last two frames shot.
awk -v last="$frames" '
    # After frame `seen`, the shots of the last two frames where they are due.
    function shots() { if (seen == last - 1) print "shot before.png"; if (seen == last) print "shot last.png" }
    # A run of n frames, cut where a shot falls inside it.
    function run(n,  stop, k) {
        while (n > 0) {
            stop = seen < last - 1 ? last - 1 : seen < last ? last : seen + n
            k = stop - seen < n ? stop - seen : n
            print "frames " k
            seen += k
            n -= k
            shots()
        }
    }
    /^frames / { run($2); next }
    /^ticks / { if (seen + NF - 1 < last - 1) { print; seen += NF - 1; next }
                for (i = 2; i <= NF; ++i) { print "ticks " $i; ++seen; shots() }
                next }
    { print }
    END { print "state end.json" }' "$demo" >"$work/check.txt"
(cd "$work" && "$replay" --dir data --trace trace.txt check.txt >verdict.txt 2>errors.txt)
code=$?
cat "$work/verdict.txt" "$work/errors.txt"
[ "$code" -eq 0 ] || fail "tublo-replay says the demo did not play as recorded (exit $code)"
grep -q "played as recorded: $frames frames, [0-9]* digests equal (no closing digest" "$work/verdict.txt" ||
    fail "tublo-replay's verdict is not 'played as recorded' over $frames frames"
hurts=$(grep -c ' ds play 0$' "$work/trace.txt")
[ "$hurts" -ge 10 ] || fail "the player was hurt $hurts times: no death (10 hit points)"
grep -q ' ds play [12]$' "$work/trace.txt" || fail "no shot was fired"
grep -o '"player":{[^}]*}' "$work/end.json" | grep -q '"x":6[0-9][0-9],' || fail "the level's end was not reached"
for f in before last; do [ -f "$work/$f.png" ] || fail "tublo-replay wrote no $f.png"; done
same=""
for f in last before; do
    [ "$(compare -metric AE "$work/screen-frame.png" "$work/$f.png" null: 2>&1)" = "0" ] && { same=$f; break; }
done
[ -n "$same" ] || fail "the photographed screen ($work/screen-frame.png) is neither of the replay's last two frames ($work/last.png, $work/before.png)"
echo "the photographed screen is the replay's $( [ "$same" = last ] && echo "last frame" || echo "frame before the last (the game was stopped while showing its last)")"

for short in esc term; do
    (cd "$work" && "$replay" --dir data $short.demo >$short-verdict.txt 2>&1) ||
        { cat "$work/$short-verdict.txt"; fail "$short.demo did not play as recorded"; }
    grep -q "played as recorded: [0-9]* frames, [0-9]* digests equal$" "$work/$short-verdict.txt" ||
        fail "$short.demo's closing digest was not checked: $(cat "$work/$short-verdict.txt")"
done
grep -q "^press ESC" "$work/esc.demo" || fail "esc.demo holds no ESC"
echo "PASS: both recordings of the real game play back as recorded"
