#!/usr/bin/env bash
# Smoke test of the real game: runs `tublo` from a copy of data/ on a virtual X display
# (Xvfb) with SDL's dummy audio, waits for the window "Tublo v0.1 BETA", photographs the
# title screen (when ImageMagick's `import` is there) and checks it is not blank, presses
# Alt+F4 as a user would and expects exit code 0 within a few seconds.
#
#   smoke.sh TUBLO_PROGRAM DATA_DIR WORK_DIR
#
# Exits 77 (skipped, saying why) when the program, the data or a tool is missing.
set -u

title="Tublo v0.1 BETA"
skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*"; exit 1; }

if [ "${1:-}" = "--inside" ]; then
    # ---- On the virtual display ------------------------------------------------------------
    exe=$2 work=$3
    cd "$work/data" || fail "no working copy of data/"
    # In a sanitizer build, the system's display libraries (D-Bus, the GL driver) keep
    # memory until exit, which LeakSanitizer would count against the game; the game's own
    # leaks are looked for by the headless tests.
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
    SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11 "$exe" >"$work/tublo.log" 2>&1 &
    pid=$!

    # The shown window of that name (SDL may replace its first window while it sets up
    # the renderer), or nothing.
    find_window() {
        for w in $(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null); do
            xwininfo -id "$w" 2>/dev/null | grep -q 'IsViewable' && { echo "$w"; return; }
        done
    }
    window=""
    for _ in $(seq 100); do
        window=$(find_window)
        [ -n "$window" ] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if [ -z "$window" ]; then
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        cat "$work/tublo.log"
        fail "no window titled '$title' appeared within 10 seconds"
    fi
    echo "window $window: $(xwininfo -id "$window" | grep -E 'Width|Height' | tr -s ' ' | tr '\n' ' ')"

    sleep 1.5  # some title frames
    if command -v import >/dev/null; then
        shot="$work/title.png"
        import -window root "$shot" 2>/dev/null || fail "could not photograph the screen"
        colours=$(identify -format '%k' "$shot" 2>/dev/null || echo 0)
        echo "title screen photographed: $shot ($colours colours)"
        [ "$colours" -ge 8 ] || { kill "$pid"; fail "the screen shows only $colours colours: no title screen"; }
    else
        echo "no ImageMagick 'import': the picture is not checked (apt-get install imagemagick)"
    fi

    window=$(find_window)
    [ -n "$window" ] || { kill "$pid"; fail "the window went away before it was closed"; }
    xdotool windowfocus --sync "$window"
    xdotool key --clearmodifiers alt+F4
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        kill "$pid"
        wait "$pid" 2>/dev/null
        cat "$work/tublo.log"
        fail "the game was still running 5 seconds after Alt+F4"
    fi
    wait "$pid"
    code=$?
    cat "$work/tublo.log"
    [ "$code" -eq 0 ] || fail "the game exited with $code"
    echo "PASS: the title screen showed and Alt+F4 closed the game with exit code 0"
    exit 0
fi

# ---- Outside: check what is needed, set up, start the display ----------------------------
exe=${1:-} data=${2:-} work=${3:-}
[ -n "$exe" ] && [ -x "$exe" ] || skip "the tublo program is not built"
for f in levels.dat tublo.ini; do
    [ -f "$data/$f" ] || skip "$data/$f is missing"
done
for tool in xvfb-run xauth xdotool xwininfo; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (Debian packages xvfb xauth xdotool x11-utils)"
done

rm -rf "$work/data"
mkdir -p "$work"
cp -R "$data" "$work/data" || fail "cannot copy $data"
exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" --inside "$exe" "$work"
