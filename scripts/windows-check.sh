#!/usr/bin/env bash
# Checks the Windows build against our own layer: builds tublo.exe (x86_64 and i686, and
# game/ once more with UNICODE), reads each exe's version and manifest, runs both under Wine
# in a 640x480 virtual desktop on a private Xvfb at 8, 16 and 32 bits per pixel and compares
# their title and play frames with tublo-replay's (exact at 8 and 32, 1 per channel at 16);
# 24 bits and a missing levels.dat must show their message box and end with exit code 0.
# Wine's own fault at 32 bits in the i686 exe is shown as such (tests/windows/flip_fault.cpp
# reproduces it). Prints tables; exit 1 on a failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${WINDOWS_BUILD_DIR:-$root/build-windows}
linux_build=${BUILD_DIR:-$root/build}
started=$(date +%s)

# wine32 runs the i686 exe, in the same prefix as the 64-bit one.
"$root/scripts/install-deps.sh" mingw-w64 wine64 wine wine32:i386 xvfb xdotool imagemagick zip cmake make

# ---- Builds ------------------------------------------------------------------------------------
"$root/scripts/build-windows.sh" x86_64 -DTUBLO_WERROR=ON >/dev/null
WINDOWS_BUILD_DIR="$out-i686" "$root/scripts/build-windows.sh" i686 -DTUBLO_WERROR=ON >/dev/null
declare -A exe=([x86_64]="$out/tublo.exe" [i686]="$out-i686/tublo.exe")
# A UNICODE build switches every neutral macro to its wide form; the game uses narrow ones.
for arch in x86_64 i686; do
  printf '%s\n' "$root"/game/*.cpp | xargs -P 2 -I{} "$arch-w64-mingw32-g++" -std=c++17 -Wall -Wextra -Werror \
    -DUNICODE -D_UNICODE -fsyntax-only -I"$root/game" {}
done
# The helpers of tests/windows, as $out/NAME-ARCH.exe.
helper() {
  "$1-w64-mingw32-g++" -std=c++17 -Wall -Wextra -Werror -O1 -static -s -o "$out/$2-$1.exe" \
    "$root/tests/windows/$2.cpp" "${@:3}"
}
helper x86_64 box_text
helper x86_64 exe_info -lversion
for arch in x86_64 i686; do helper $arch flip_fault -lddraw -lwinmm; done

replay="$linux_build/tools/replay/tublo-replay"
if [ ! -x "$replay" ]; then
  "$root/scripts/install-deps.sh"
  cmake -S "$root" -B "$linux_build" >/dev/null
  cmake --build "$linux_build" -j 2 --target tublo-replay >/dev/null
fi
echo "windows-check: builds done after $(($(date +%s) - started)) s"

# ---- A private X display and Wine prefix ----------------------------------------------------------
work="$out/check"
rm -rf "$work"
mkdir -p "$work"
xvfb_pid=
cleanup() {
  WINEPREFIX="$out/wine-prefix" wineserver -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
# No auto-repeat: a held key stays down, with no repeated release and press in between. No
# reset when the last client leaves, which now and then turns away one that connects then.
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp -r -noreset 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 300); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"

export WINEPREFIX="$out/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
rm -rf "$WINEPREFIX"
wineboot -i >/dev/null 2>&1
wineserver -w
# Every program of this prefix opens in one 640x480 virtual desktop named "tublo" (what
# "explorer /desktop=tublo,640x480" makes), and "wine tublo.exe" returns the game's exit code.
wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d tublo /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v tublo /d 640x480 /f >/dev/null 2>&1
# DirectDraw through GDI rather than OpenGL: Xvfb's GL is software, slow and uneven.
wine reg add 'HKCU\Software\Wine\Direct3D' /v renderer /d gdi /f >/dev/null 2>&1
# A program that faults ends at once, with its exception's code (5 for an access violation)
# and Wine's one line about it on stderr, instead of waiting in the debugger.
wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /d false /f \
  >/dev/null 2>&1
echo "windows-check: Wine ready on $DISPLAY after $(($(date +%s) - started)) s"
# From here every failure is a row of the table, not the end of the script.
set +e

# ---- Helpers ---------------------------------------------------------------------------------------
# A copy of data/ named $1 with the tublo.exe of architecture $2 and the depth set to $3;
# then "nolevels" drops levels.dat and "nomidi" turns the MIDI music off.
# Pacing is off, so the game runs one tick a frame and a loaded machine's slow frames
# cannot lump ticks together (which moves the walk's end); Wine's frame rate then only
# changes how soon the picture settles.
game_dir() {
  local dir="$work/$1" opt
  mkdir -p "$dir"
  cp -r "$root/data/." "$dir/"
  cp "${exe[$2]}" "$dir/tublo.exe"
  sed -i -e "s/^pixeldepth *=.*/pixeldepth = $3/" -e "s/^usetimer *=.*/usetimer = false/" "$dir/tublo.ini"
  for opt in "${@:4}"; do
    case $opt in
      nolevels) rm "$dir/levels.dat" ;;
      nomidi) sed -i "s/^midimusic *=.*/midimusic = false/" "$dir/tublo.ini" ;;
    esac
  done
  echo "$dir"
}
# Wine's own messages (a fault's line among them) go to wine.log beside the game.
start_game() { (cd "$1" && { wine tublo.exe >/dev/null 2>wine.log; echo $? >exit_code; }) >/dev/null 2>&1 & }
# Waits up to $2 s for the game in $1 to end; prints its exit code, or "running".
exit_code() {
  local i
  for i in $(seq $(($2 * 10))); do
    [ -s "$1/exit_code" ] && { cat "$1/exit_code"; return; }
    sleep 0.1
  done
  echo running
}
find_window() { xdotool search --name "^$1\$" 2>/dev/null | head -1; }
wait_window() {
  local i
  for i in $(seq $(($2 * 10))); do
    [ -n "$(find_window "$1")" ] && return 0
    sleep 0.1
  done
  return 1
}
# Holds key $1 down until command $2... succeeds (polled every 0.1 s, for at most 30 s):
# the game polls its keys once a frame, so a press must outlast a frame however slow.
hold_until() {
  local key=$1 i
  shift
  xdotool keydown "$key"
  for i in $(seq 300); do
    "$@" && break
    sleep 0.1
  done
  xdotool keyup "$key"
}
ended() { [ -s "$1/exit_code" ]; }
# Keys go to the X window with the input focus: the game's own window (child of the desktop).
focus_game() { xdotool windowfocus "$(find_window "Tublo v0.1 BETA")" 2>/dev/null || true; }
# The game in $1 ended on an access violation, which Wine reported as an unhandled page fault.
page_fault() { [ "$(cat "$1/exit_code" 2>/dev/null)" = 5 ] && grep -q "Unhandled page fault" "$1/wine.log"; }
# Pixels of $1 and $2 where some channel differs by more than $3, the FPS field left out.
differing() {
  local cut
  cut=$(awk -v t="$3" 'BEGIN { printf "%.4f%%", (t + 0.5) * 100 / 255 }')
  convert "$1" "$2" -fill black -draw "rectangle 0,460 127,475" -compose difference -composite \
    -separate -evaluate-sequence max -threshold "$cut" -format "%[fx:round(mean*w*h)]" info: 2>/dev/null ||
    echo unreadable
}
shot() { import -window root "$1" 2>/dev/null || true; }
# The title is gone from the screen of the game in $1 (its shot no longer matches), or the
# game has ended (a window that is gone may leave its last picture on the desktop).
left_title() {
  ended "$1" && return 0
  shot "$1/leaving.png"
  [ "$(differing "$1/leaving.png" "$1/title.png" 0)" != 0 ]
}

failed=0
rows=()

# ---- Version information and manifest -------------------------------------------------------------
# Read under Wine as Windows reads them; the version is project()'s in CMakeLists.txt.
version=$(sed -n 's/^project(tublo VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
numbers=$(IFS=.; set -- $version 0 0 0; echo "$1.$2.$3.$4")
expected="version $version $numbers Tublo, manifest asInvoker, 4 systems, dpiAware true"
info_rows=()
for arch in x86_64 i686; do
  info=$(wine "$out/exe_info-x86_64.exe" "Z:${exe[$arch]}" 2>/dev/null | tr -d '\r')
  if [ "$info" = "$expected" ]; then
    info_rows+=("$(printf '%6s  %s' "$arch" "$info")")
  else
    info_rows+=("$(printf '%6s  %s  (expected: %s)' "$arch" "$info" "$expected")")
    failed=1
  fi
done

# ---- Wine's fault at 32 bits ------------------------------------------------------------------------
# tests/windows/flip_fault.cpp flips a 32-bit primary 120 times; halfway it does nothing,
# reserves address space the size of a frame, or opens the sequencer on TUBLO.MID. Each of
# Wine's 32-bit flips replaces a frame-sized buffer and the next flip still reads the old
# one's address: harmless while the new buffer lands where the old one lay, a fault once
# something else takes that place in between. In the i686 process the sequencer does; in
# the x86_64 one it happens to land elsewhere.
mkdir -p "$work/flip"
cp "$root/data/TUBLO.MID" "$work/flip/"
fault_rows=()
declare -A flip
for arch in x86_64 i686; do
  for how in plain reserve TUBLO.MID; do
    arg=$how
    [ "$how" = plain ] && arg=
    flip[$arch-$how]=$(cd "$work/flip" && timeout 60 wine "$out/flip_fault-$arch.exe" 32 120 $arg 2>/dev/null |
      tr -d '\r' | tail -1)
  done
  fault_rows+=("$(printf '%6s  %-12s  %-40s  %s' "$arch" "${flip[$arch-plain]}" "${flip[$arch-reserve]}" \
    "${flip[$arch-TUBLO.MID]}")")
done
# The fault is Wine's when the program flips cleanly alone and faults once the sequencer opens.
wine_fault=no
[ "${flip[i686-plain]}" = "flipped 120" ] && [[ "${flip[i686-TUBLO.MID]}" == "fault c0000005 reading"* ]] &&
  wine_fault=yes

# ---- Title and play at 8, 16 and 32 bits per pixel ---------------------------------------------------
# One run of the game in $1 (comparing within $2 per channel): sets title, play and code.
play_once() {
  local dir=$1 tol=$2 d k n
  rm -f "$dir/exit_code" "$dir"/replay-play-*.png
  start_game "$dir"
  title=missing
  if wait_window "Tublo v0.1 BETA" 60; then
    # The title is still; it counts once it has been drawn (a few seconds, or 30 at most).
    for _ in $(seq 60); do
      sleep 0.5
      ended "$dir" && break
      shot "$dir/title.png"
      title=$(differing "$dir/title.png" "$dir/replay-title.png" "$tol")
      [ "$title" = 0 ] && break
    done
  fi

  # SPACE starts the game and is held until the title is gone (the player stands still and
  # has no ammunition, so it fires nothing); then RIGHT is held until the player has walked
  # into the first pit (about 130 ticks) and the picture is still. That picture does not
  # depend on how long the player stood first, and with pacing off (one tick a frame, see
  # game_dir) not on Wine's frame rate: whatever the number of ticks Wine ran, it equals
  # the replay's frames from about 130 ticks on, searched nearest-first from 200.
  {
    printf 'press SPACE\nframes 3\nrelease SPACE\nframes 10\npress RIGHT\nframes 139\n'
    for k in $(seq 140 260); do printf 'frames 1\nshot %s/replay-play-%d.png\n' "$dir" "$k"; done
  } | "$replay" --dir "$dir" - >/dev/null
  focus_game
  hold_until space left_title "$dir"
  # Wine may stall for seconds (opening the MIDI sequencer as a game starts) or draw only a
  # few frames a second on a busy machine, so the walk is given up to 2 minutes: it ends at
  # the first shot equal to the replay's, or once the picture has not changed for 20 s.
  xdotool keydown Right
  shot "$dir/play.png"
  local same=0
  for _ in $(seq 120); do
    sleep 1
    ended "$dir" && break
    cp "$dir/play.png" "$dir/play-before.png" 2>/dev/null
    shot "$dir/play.png"
    [ "$(differing "$dir/play.png" "$dir/replay-play-200.png" "$tol")" = 0 ] && break
    if [ "$(differing "$dir/play-before.png" "$dir/play.png" 0)" = 0 ]; then
      same=$((same + 1))
      [ $same -ge 20 ] && break
    else
      same=0
    fi
  done
  xdotool keyup Right
  play=
  if ended "$dir"; then
    play="ended early"  # before ESC: there is no play frame to compare
  else
    for d in $(seq 0 60); do
      for k in $((200 - d)) $((200 + d)); do
        [ -f "$dir/replay-play-$k.png" ] || continue
        n=$(differing "$dir/play.png" "$dir/replay-play-$k.png" "$tol")
        [ "$n" = unreadable ] && continue
        if [ -z "$play" ] || [ "$n" -lt "$play" ]; then play=$n; fi
        [ "$n" = 0 ] && break 2
      done
    done
  fi

  focus_game
  hold_until Escape ended "$dir"
  code=$(exit_code "$dir" 30)
  play=${play:-none}
  if [ "$code" = running ]; then wineserver -k 2>/dev/null || true; fi
}

# $1 architecture, $2 depth, $3 "nomidi" or nothing: one row of the table. A case whose
# frames do not match gets one more run, against what a loaded machine can do to the keys
# and the shots from outside the game. The i686 exe at 32 bits with the music often ends
# on Wine's fault (above) as a game starts: that is shown as known, not counted as a failure.
depth_case() {
  local arch=$1 depth=$2 music=midi tol=0 dir case_start runs known=no
  [ "${3:-}" = nomidi ] && music=none
  [ "$depth" = 16 ] && tol=1
  dir=$(game_dir "$arch-depth$depth-$music" "$arch" "$depth" "${3:-}")
  printf 'frames 3\nshot %s/replay-title.png\n' "$dir" | "$replay" --dir "$dir" - >/dev/null
  case_start=$(date +%s)
  for runs in 1 2; do
    play_once "$dir" "$tol"
    [ "$title" = 0 ] && [ "$play" = 0 ] && [ "$code" = 0 ] && break
    if [ "$arch-$depth-$music" = i686-32-midi ] && [ "$wine_fault" = yes ] && [ "$title" = 0 ] &&
      page_fault "$dir"; then
      known=yes play="Wine's fault"
      break
    fi
    cp "$dir/play.png" "$dir/play-run$runs.png"  # kept for a look at what differed
  done
  rows+=("$(printf '%6s  %8s  %5s  %18s  %17s  %9s  %4s  %4s' "$arch" "$depth" "$music" "$title" "$play" \
    "$code" "$runs" $(($(date +%s) - case_start)))")
  [ "$known" = yes ] || { [ "$title" = 0 ] && [ "$play" = 0 ] && [ "$code" = 0 ]; } || failed=1
}

for arch in x86_64 i686; do
  for depth in 8 16 32; do depth_case $arch $depth; done
done
# The 32-bit exe's 32-bit frames, compared with the music off, where Wine's fault stays away.
depth_case i686 32 nomidi

# ---- A message box that must stay until it is answered -------------------------------------------
# $1 architecture, $2 case, $3 depth, $4 "nolevels" or "", $5 caption, $6 text. Prints the
# table row.
box_case() {
  local arch=$1 dir text box seen=no stays=no code case_start
  case_start=$(date +%s)
  dir=$(game_dir "$1-box$3$4" "$1" "$3" "$4")
  shift
  start_game "$dir"
  for _ in $(seq 120); do
    text=$(wine "$out/box_text-x86_64.exe" "$4" 2>/dev/null | tr -d '\r') && break
    sleep 0.5
  done
  grep -qxF "$5" <<<"$text" && seen=yes
  # The box is a window of its own on the desktop; it is still there, and the game still
  # running, a few seconds later.
  sleep 3
  shot "$dir/box.png"  # for a look when the case fails; the text above is what is checked
  box=$(xdotool search --name "^$4\$" 2>/dev/null | while read -r w; do
    w_width=$(xdotool getwindowgeometry --shell "$w" | sed -n 's/^WIDTH=//p')
    [ "$w_width" -lt 640 ] && echo "$w"
  done | head -1)
  [ -n "$box" ] && [ ! -s "$dir/exit_code" ] && stays=yes
  [ -n "$box" ] && xdotool windowfocus "$box" 2>/dev/null
  hold_until Return ended "$dir"
  code=$(exit_code "$dir" 30)
  printf '%6s  %8s  %-44s  %9s  %4s  %4s' "$arch" "$1" \
    "box \"$5\" shown: $seen, stays: $stays" "$code" 1 $(($(date +%s) - case_start))
  [ "$seen" = yes ] && [ "$stays" = yes ] && [ "$code" = 0 ]
}

for arch in x86_64 i686; do
  if row=$(box_case $arch 24 24 "" "Tublo v0.1 BETA" "DirectDraw Init FAILED"); then :; else failed=1; fi
  rows+=("$row")
  if row=$(box_case $arch "no level" 8 nolevels "Debug Message" "Unable to Load the Level"); then :; else
    failed=1
  fi
  rows+=("$row")
done

echo
echo "tublo.exe's resources, read under Wine"
printf '%s\n' "${info_rows[@]}"
echo
echo "flip_fault at 32 bits under Wine (tests/windows/flip_fault.cpp), halfway through its flips:"
printf '%6s  %-12s  %-40s  %s\n' "" nothing "address space reserved" "the sequencer opened"
printf '%s\n' "${fault_rows[@]}"
echo
echo "tublo.exe under Wine against tublo-replay (pixels differing outside the FPS field)"
printf '%6s  %8s  %5s  %18s  %17s  %9s  %4s  %4s\n' exe depth music "title px differing" "play px differing" \
  "exit code" runs s
printf '%s\n' "${rows[@]}"
if [ "$wine_fault" = yes ]; then
  echo "Wine's fault: at 32 bits its present path reads the buffer the flip before freed (flip_fault"
  echo "above). The i686 game often meets it, when the sequencer's memory lands there as a game"
  echo "starts; its 32-bit frames are compared with the music off as well."
fi
echo "windows-check: $(($(date +%s) - started)) s in all"
if [ $failed -ne 0 ]; then
  echo "windows-check: FAILED (frames and screenshots in $work)" >&2
  exit 1
fi
echo "windows-check: passed"
