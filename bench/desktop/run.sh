#!/usr/bin/env bash
# What the real game costs on a machine without a GPU (Mesa's software GL, as under Xvfb, in
# virtual machines and remote desktops): for the picture path the game chooses itself, and
# for the ones the environment can force, each in the default scale mode (fit: on 1024x768
# the sharp filter) and in whole multiples, the start-up time (from the program's start to
# its title on the screen), the CPU it takes in play (all its threads, in % of one core,
# over SECONDS) and the memory it holds (peak resident set).
#   bench/desktop/run.sh [BUILD_DIR] [SECONDS]     SCREEN=WxHxD sets the display (1024x768x24),
#                                                  REPEAT=N the runs of each (3; the median is shown)
# Needs Xvfb, xauth, mcookie, xdotool and ImageMagick (import, identify).
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath "${1:-$root/build}")
seconds=${2:-10}
work=$(mktemp -d "${TMPDIR:-/tmp}/tublo-desktop-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp -R "$root/data" "$work/data"

cat >"$work/measure.sh" <<'INSIDE'
#!/usr/bin/env bash
# On the virtual display: measure.sh GAME DATA SECONDS LABEL
set -u
game=$1 data=$2 seconds=$3 label=$4 shot=$data/../screen.png
cd "$data"
start=$(date +%s%N)
SDL_AUDIODRIVER=dummy "$game" >"$data/../game.log" 2>&1 &
pid=$!
# Start-up: until the screen shows the title (more than a handful of colours).
colours=0
while [ "$colours" -lt 8 ]; do
    kill -0 "$pid" 2>/dev/null || { echo "$label: the game ended"; cat "$data/../game.log"; exit 1; }
    import -window root "$shot" 2>/dev/null && colours=$(identify -format '%k' "$shot" 2>/dev/null || echo 0)
done
shown=$(date +%s%N)
window=$(xdotool search --onlyvisible --name '^Tublo v0.1 BETA$' | tail -n 1)
xdotool windowfocus --sync "$window" key space  # a game, scrolling as the player walks
xdotool keydown Right
sleep 1
ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
before=$(ticks)
sleep "$seconds"
after=$(ticks)
xdotool keyup Right
hz=$(getconf CLK_TCK)
rss=$(awk '/^VmHWM/ { print $2 }' "/proc/$pid/status")
renderer=$(sed -n 's/^Tublo: picture: //p' "$data/../game.log" | head -n 1)
kill "$pid"
wait "$pid" 2>/dev/null
echo "$(((shown - start) / 1000000)) $(((after - before) * 100 / hz / seconds)) $((rss / 1024)) $renderer"
INSIDE
chmod +x "$work/measure.sh"

echo "== the real game on Xvfb ${SCREEN:-1024x768x24}, Mesa's software GL; CPU over $seconds s of play;" \
    "the median of ${REPEAT:-3} runs"
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
run() {  # LABEL DESKTOP_SETTINGS ENV...
    local label=$1 runs=()
    printf '%b' "$2" >"$work/data/tublo-desktop.ini"
    shift 2
    for _ in $(seq "${REPEAT:-3}"); do
        runs+=("$(env "$@" TUBLO_DEBUG=1 XDG_CONFIG_HOME="$work/config" TUBLO_X_SCREEN="${SCREEN:-1024x768x24}" \
            "$root/tests/support/virtual_display.sh" "$work/measure.sh" "$build/game/tublo" "$work/data" \
            "$seconds" "$label" | tail -n 1)")
    done
    local field
    field() { printf '%s\n' "${runs[@]}" | awk -v f="$1" '{ print $f }' | median; }
    printf '%-34s start-up %5d ms   CPU in play %4d %% of a core   peak memory %4d MB   %s\n' "$label" \
        "$(field 1)" "$(field 2)" "$(field 3)" "$(printf '%s\n' "${runs[0]}" | cut -d' ' -f4-)"
}
run "chosen by the game" ""
run "chosen, scaling = integer" "scaling = integer\n"
run "SDL_RENDER_DRIVER=opengl" "" SDL_RENDER_DRIVER=opengl
run "opengl, scaling = integer" "scaling = integer\n" SDL_RENDER_DRIVER=opengl
run "software, framebuffer not on GL" "" SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0
