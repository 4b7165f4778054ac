#!/usr/bin/env bash
# Builds the level editor into the browser build's folder: editor.html and its scripts
# (tools/level/web), and tublo-level.js/.wasm, tublo-level's checker with the game and the
# layer on the headless host compiled for the web, which the editor runs in workers.
# Called by scripts/build-web.sh with its folder and the objects it compiled of game/ and
# platform/ (its web host, but for the stand-ins in shim/, and the program entry are left
# out here: the editor runs the game on the headless host).
#   scripts/build-editor.sh OUT_DIR OBJECT...
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$1
shift
objects=()
for o in "$@"; do
  case $o in
    *platform_hosts_web_shim_*) objects+=("$o") ;;  # FluidSynth and libsndfile for the web
    *platform_hosts_web_* | *platform_src_win32_main.cpp.o) ;;
    *) objects+=("$o") ;;
  esac
done

obj="$out/editor-obj"
mkdir -p "$obj"
flags=(-O2 -std=c++17 -Wall -Wextra -Werror -I"$root/platform/include" -I"$root/platform" -I"$root/platform/src"
       -I"$root/platform/hosts/headless" -I"$root/game" -I"$root/tools/autoplay" -I"$root/tools/level")
sources=("$root"/platform/hosts/headless/*.cpp "$root/tools/autoplay/planner.cpp" "$root/tools/autoplay/world_snapshot.cpp"
         "$root/tools/level/web/editor_api.cpp")
for f in level_rows check finish sheets new_file; do sources+=("$root/tools/level/$f.cpp"); done
# Few and small: compiled afresh each time, side by side.
todo=()
for s in "${sources[@]}"; do
  o="$obj/$(basename "$s" .cpp).o"
  objects+=("$o")
  todo+=("$s" "$o")
done
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 4 ] && jobs=4
printf '%s\0' "${todo[@]}" | FLAGS="${flags[*]}" xargs -0 -n 2 -P "$jobs" bash -c 'em++ $FLAGS -c "$0" -o "$1"'

exports=_malloc,_free,_tl_check,_tl_open,_tl_start_at,_tl_why,_tl_size,_tl_new,_tl_sheet,_tl_sheet_width,_tl_sheet_height
em++ -O2 "${objects[@]}" -o "$out/tublo-level.js" \
  -sMODULARIZE -sEXPORT_NAME=createTubloLevel -sENVIRONMENT=worker -sALLOW_MEMORY_GROWTH -sFILESYSTEM=1 \
  -sERROR_ON_UNDEFINED_SYMBOLS=1 -sEXPORTED_FUNCTIONS="$exports" -sEXPORTED_RUNTIME_METHODS=UTF8ToString
cp "$root/tools/level/web/editor.html" "$root/tools/level/web/editor.js" "$root/tools/level/web/editor-worker.js" "$out/"
echo "The level editor in $out: editor.html, tublo-level.js ($(stat -c %s "$out/tublo-level.js") bytes)," \
  "tublo-level.wasm ($(stat -c %s "$out/tublo-level.wasm") bytes)"
