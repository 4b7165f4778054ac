#!/usr/bin/env bash
# Smoke test of the real game: runs `tublo` on a virtual X display (Xvfb, 1280x960) with
# SDL's dummy audio, waits for the window "Tublo v0.1 BETA", photographs the title screen and checks
# it (against the golden title frames when given, else that it is not blank), closes the
# window as a user would and expects exit code 0. Every wait polls up to a deadline of about
# a minute: a busy machine (a sanitizer build, a loaded CI runner) only makes it slower.
#
#   smoke.sh [--installed] [--golden DIR] [--close-tool PROGRAM] [--wm-class NAME]
#            TUBLO_PROGRAM DATA_DIR WORK_DIR
#
# By default the game runs in a copy of DATA_DIR. With --installed it is started from /
# and must find its data itself (DATA_DIR is then "-"). --golden DIR|FILE: the frame must
# equal one of DIR/title-*.png, or FILE. --close-tool: the window is closed with that
# program (x_close_window: the window manager's close), otherwise with Alt+F4.
# --wm-class: the window's class must be NAME (what the desktop entry's StartupWMClass says).
# Exits 77 (skipped, saying why) when the program, the data or a tool is missing; under
# CI=true a missing tool is a failure.
set -u

title="Tublo v0.1 BETA"
skip() {
    echo "SKIP: $*"
    [ "${CI:-}" = "true" ] && exit 1
    exit 77
}
fail() { echo "FAIL: $*"; exit 1; }

installed=0 golden="" close_tool="" wm_class=""
while [ $# -gt 0 ]; do
    case $1 in
        --installed) installed=1; shift ;;
        --golden) golden=$2; shift 2 ;;
        --close-tool) close_tool=$2; shift 2 ;;
        --wm-class) wm_class=$2; shift 2 ;;
        --inside) break ;;
        *) break ;;
    esac
done

if [ "${1:-}" = "--inside" ]; then
    # ---- On the virtual display ------------------------------------------------------------
    exe=$2 work=$3
    if [ "$installed" -eq 1 ]; then
        cd / || fail "cannot enter /"
    else
        cd "$work/data" || fail "no working copy of data/"
    fi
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
    stop() {
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        cat "$work/tublo.log"
        fail "$*"
    }
    # Seconds since the shell started, for the deadlines below.
    deadline() { echo $((SECONDS + $1)); }
    window=""
    until=$(deadline 60)
    while [ "$SECONDS" -lt "$until" ]; do
        window=$(find_window)
        [ -n "$window" ] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    [ -n "$window" ] || stop "no window titled '$title' appeared within 60 seconds"
    geometry=$(xwininfo -id "$window" | grep -E 'Width|Height' | tr -s ' ' | tr '\n' ' ')
    echo "window $window: $geometry"
    if [ -n "$wm_class" ]; then
        # The class is a property set beside the window's name, and the window SDL shows
        # first may be replaced by another: look again, on the shown window of the moment,
        # until it says the class or the deadline passes.
        class=""
        until=$(deadline 60)
        while [ "$SECONDS" -lt "$until" ]; do
            shown=$(find_window)
            [ -n "$shown" ] && class=$(xprop -id "$shown" WM_CLASS 2>/dev/null)
            case $class in *"\"$wm_class\""*) break ;; esac
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        case $class in *"\"$wm_class\""*) echo "window class: $class" ;; *) stop "the window's class is '$class', not $wm_class" ;; esac
    fi

    shot="$work/title.png"
    if [ -n "$golden" ]; then
        # Full screen on the 1280x960 display, the default scale mode draws the 640x480 frame
        # at exactly twice its size in whole pixels: sampled down, it is the frame. A busy
        # machine may take a while to the first title frame: look for up to 60 s.
        frame="$work/title-frame.png"
        if [ -d "$golden" ]; then candidates=("$golden"/title-*.png); else candidates=("$golden"); fi
        match=""
        until=$(deadline 60)
        while [ -z "$match" ] && [ "$SECONDS" -lt "$until" ]; do
            sleep 0.5
            kill -0 "$pid" 2>/dev/null || stop "the game ended before its title frame showed"
            import -window root "$shot" 2>/dev/null || stop "could not photograph the screen"
            convert "$shot" -sample 640x480 "$frame" || stop "could not sample $shot"
            for g in "${candidates[@]}"; do
                diff=$(compare -metric AE "$frame" "$g" null: 2>&1)
                [ "$diff" = "0" ] && { match=$g; break; }
            done
        done
        [ -n "$match" ] || stop "the screen ($frame) did not become the title frame $golden within 60 seconds"
        echo "title screen photographed: $shot, equal to $(basename "$match")"
    else
        colours=0
        until=$(deadline 60)
        while [ "$colours" -lt 8 ] && [ "$SECONDS" -lt "$until" ]; do
            sleep 0.5
            kill -0 "$pid" 2>/dev/null || stop "the game ended before its title screen showed"
            import -window root "$shot" 2>/dev/null || stop "could not photograph the screen"
            colours=$(identify -format '%k' "$shot" 2>/dev/null || echo 0)
        done
        echo "title screen photographed: $shot ($colours colours)"
        [ "$colours" -ge 8 ] || stop "the screen shows only $colours colours after 60 seconds: no title screen"
    fi

    window=$(find_window)
    [ -n "$window" ] || stop "the window went away before it was closed"
    close() {
        if [ -n "$close_tool" ]; then
            "$close_tool" "$window"
        else
            xdotool windowfocus --sync "$window" && xdotool key --clearmodifiers alt+F4
        fi
    }
    how="Alt+F4"
    [ -n "$close_tool" ] && how="the window's close"
    close || stop "could not send $how to window $window"
    # A loaded machine may be slow to end the game, and a key pressed while the window was
    # still taking the focus can be lost: Alt+F4 is pressed again while the window stays.
    # The window manager's close is sent once; the game must honour it.
    until=$(deadline 60)
    resend=$(deadline 10)
    while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$until" ]; do
        if [ -z "$close_tool" ] && [ "$SECONDS" -ge "$resend" ] && [ -n "$(find_window)" ]; then
            echo "the game is still running; sending $how again"
            close
            resend=$(deadline 10)
        fi
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && stop "the game was still running 60 seconds after $how"
    wait "$pid"
    code=$?
    cat "$work/tublo.log"
    [ "$code" -eq 0 ] || fail "the game exited with $code"
    echo "PASS: the title screen showed and $how ended the game with exit code 0"
    exit 0
fi

# ---- Outside: check what is needed, set up, start the display ----------------------------
exe=${1:-} data=${2:-} work=${3:-}
[ -n "$exe" ] && [ -x "$exe" ] || skip "the tublo program is not built"
if [ "$installed" -eq 0 ]; then
    for f in levels.dat tublo.ini; do
        [ -f "$data/$f" ] || skip "$data/$f is missing"
    done
fi
for tool in Xvfb xauth mcookie xdotool xwininfo xprop import identify convert compare; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (Debian packages xvfb xauth util-linux xdotool x11-utils imagemagick)"
done
[ -z "$close_tool" ] || [ -x "$close_tool" ] || skip "$close_tool is not built"

mkdir -p "$work"
if [ "$installed" -eq 0 ]; then
    rm -rf "$work/data"
    cp -R "$data" "$work/data" || fail "cannot copy $data"
fi
flags=()
[ "$installed" -eq 1 ] && flags+=(--installed)
[ -n "$golden" ] && flags+=(--golden "$golden")
[ -n "$close_tool" ] && flags+=(--close-tool "$close_tool")
[ -n "$wm_class" ] && flags+=(--wm-class "$wm_class")
TUBLO_X_SCREEN=1280x960x24 exec "$(dirname "$0")/../support/virtual_display.sh" "$0" "${flags[@]}" --inside "$exe" "$work"
