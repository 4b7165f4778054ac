#!/usr/bin/env bash
# The loudness of the game's music and effects as a player hears them: the real game on a
# virtual X display, its sound written by SDL's disk audio driver, in three runs from a copy
# of data/ (the shipped tublo.ini but for the sources each run wants):
#   midi     the MIDI music of a game just started (effects off), SECONDS long
#   wavmusic the WAV music instead (MIDI off)
#   effects  no music; the player walks to the first pistol rounds and fires eight shots
# then each effect of the pack alone as the mixer plays it (at full volume, centred).
#   bench/loudness/run.sh [BUILD_DIR] [SECONDS]      needs Xvfb, xauth, mcookie, xdotool
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath "${1:-$root/build}")
seconds=${2:-20}
meter=$build/bench/loudness/tublo-loudness
game=$build/game/tublo
work=$(mktemp -d "${TMPDIR:-/tmp}/tublo-loudness.XXXXXX")
trap 'rm -rf "$work"' EXIT

cat >"$work/play.sh" <<'INSIDE'
#!/usr/bin/env bash
# On the virtual display: play.sh GAME DATA OUT SECONDS walk|wait
set -u
game=$1 data=$2 out=$3 seconds=$4 how=$5
cd "$data"
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$out "$game" >"$out.log" 2>&1 &
pid=$!
window=""
for _ in $(seq 300); do
    window=$(xdotool search --onlyvisible --name '^Tublo v0.1 BETA$' 2>/dev/null | tail -n 1)
    [ -n "$window" ] && break
    sleep 0.1
done
sleep 1.5  # SDL may replace its first window while the renderer starts
window=$(xdotool search --onlyvisible --name '^Tublo v0.1 BETA$' | tail -n 1)
xdotool windowfocus --sync "$window" key space
if [ "$how" = walk ]; then
    sleep 0.5
    xdotool keydown Right
    sleep 2.2
    xdotool keyup Right
    for _ in $(seq 8); do xdotool key space; sleep 0.7; done
else
    sleep "$seconds"
fi
kill "$pid"
wait "$pid" 2>/dev/null
exit 0
INSIDE
chmod +x "$work/play.sh"

run() {  # NAME HOW SED-EXPRESSION
    rm -rf "$work/data"
    cp -R "$root/data" "$work/data"
    sed -i "$3" "$work/data/tublo.ini"
    "$root/tests/support/virtual_display.sh" "$work/play.sh" "$game" "$work/data" "$work/$1.raw" "$seconds" "$2"
}
run midi wait 's/^directsound = true/directsound = false/'
run wavmusic wait 's/^midimusic = true/midimusic = false/; s/^wavemusic = false/wavemusic = true/'
run effects walk 's/^midimusic = true/midimusic = false/'
echo "== the game through SDL's disk audio driver (16-bit stereo, 44.1 kHz)"
(cd "$work" && "$meter" midi.raw wavmusic.raw effects.raw)

# Each effect as the mixer plays it at full volume: its samples as they are, on both sides.
echo "== each effect of the pack alone"
for name in ow gun sgun; do
    "$build/tools/aud/tublo-aud" extract "$root/data/tublo.aud" "$name.wav" "$work/$name.wav" >/dev/null
done
(cd "$work" && "$meter" ow.wav gun.wav sgun.wav)
