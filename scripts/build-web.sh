#!/usr/bin/env bash
# Builds Tublo for the browser into build-web/ (tublo.html, tublo.js, tublo.wasm,
# tublo.data, tublo.wav, and midi/ with FluidSynth for the web and the General MIDI SoundFont), then
# prints the files' sizes raw and gzipped. Installs what it needs first: Debian's
# emscripten, nodejs and npm, and the npm packages pinned in tools/web/package-lock.json.
#   scripts/build-web.sh          build
#   scripts/build-web.sh serve    serve build-web/ on http://localhost:8000/tublo.html
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${WEB_BUILD_DIR:-$root/build-web}

if [ "${1:-}" = serve ]; then
  [ -f "$out/tublo.html" ] || { echo "build-web.sh: nothing built yet; run scripts/build-web.sh" >&2; exit 1; }
  port=${PORT:-8000}
  echo "Tublo: http://localhost:$port/tublo.html (Ctrl+C stops the server)"
  exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$out"
fi

"$root/scripts/install-deps.sh" emscripten nodejs g++ gzip timgm6mb-soundfont
# Some nodejs packages (NodeSource's) carry their own npm and conflict with Debian's.
command -v npm >/dev/null || "$root/scripts/install-deps.sh" npm
soundfont=/usr/share/sounds/sf2/TimGM6mb.sf2
web="$root/platform/hosts/web"
obj="$out/obj"
mkdir -p "$obj" "$out/midi" "$out/npm"

# npm packages, as the lock file pins them; installed again only when the lock changes. The
# stamp is written only once npm ci has succeeded, so a failed install is retried next time.
stamp="$out/npm/installed-lock.json"
if ! cmp -s "$root/tools/web/package-lock.json" "$stamp"; then
  rm -f "$stamp"
  cp "$root/tools/web/package.json" "$root/tools/web/package-lock.json" "$out/npm/"
  (cd "$out/npm" && npm ci --no-audit --no-fund --loglevel=error)
  cp "$root/tools/web/package-lock.json" "$stamp"
fi
synth="$out/npm/node_modules/js-synthesizer"

# Debian's emcc needs its JavaScript tools found through the system's module folder.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
export EM_CACHE=${EM_CACHE:-/usr/share/emscripten/cache}
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 4 ] && jobs=4

# The resources are compiled in, as on the desktop, by our own resource compiler.
c++ -O1 -std=c++17 -o "$obj/tublo-rc" "$root/tools/rc/rc.cpp"
"$obj/tublo-rc" "$root/resources/tublo.rc" "$obj/resource_table.cpp"

# Everything the desktop game links, with the web host; libsndfile and FluidSynth are
# replaced by the web's own (platform/hosts/web/shim).
sources=("$obj/resource_table.cpp")
while IFS= read -r f; do sources+=("$f"); done < <(
  find "$root/game" "$root/platform/src" "$root/platform/hosts/shared" "$web" -name '*.cpp' | sort)
# The version, as the desktop build has it from CMake's project().
version=$(sed -n 's/^project(tublo VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
[ -n "$version" ] || { echo "build-web.sh: no version in CMakeLists.txt's project()" >&2; exit 1; }
flags=(-O2 -std=c++17 -Wall -Wextra -Werror -DTUBLO_VERSION=\"$version\"
       -I"$web/shim" -I"$root/platform/include" -I"$root/platform" -I"$root/platform/src"
       -I"$root/platform/hosts/shared")
objects=()
todo=()
for s in "${sources[@]}"; do
  o="$obj/$(echo "${s#"$root"/}" | tr / _).o"
  objects+=("$o")
  d="${o%.o}.d"
  stale=0
  if [ ! -f "$o" ] || [ ! -f "$d" ]; then stale=1
  else
    for dep in $(sed -e 's/^[^:]*://' -e 's/\\$//' "$d"); do
      [ "$dep" -nt "$o" ] && { stale=1; break; }
    done
  fi
  [ $stale = 1 ] && todo+=("$s" "$o")
done
if [ ${#todo[@]} -gt 0 ]; then
  printf '%s\0' "${todo[@]}" | FLAGS="${flags[*]}" xargs -0 -n 2 -P "$jobs" \
    bash -c 'em++ $FLAGS -MMD -c "$0" -o "$1"'
fi

# The data the game reads, preloaded into its file system before it starts, but for
# tublo.wav: only the WAV music reads it, so it stays beside the page and the web host
# fetches it when the game first opens it (platform/hosts/web/web_files.cpp, through the
# link's --wrap=fopen). The settings are the desktop's: nothing in them needs to change for
# the browser. The layer's own fopen (the desktop's any-case lookup) is not linked in: the
# WAV loaders' fopen finds the files here since they keep their exact names.
data=()
for f in levels.dat tublo.ini tublo.aud TUBLO.MID; do
  data+=(--preload-file "$root/data/$f@/$f")
done
# A virtual disc goes along when there is one (its tracks must be WAV files here).
[ -d "$root/data/cdaudio" ] && data+=(--preload-file "$root/data/cdaudio@/cdaudio")
em++ -O2 "${objects[@]}" -o "$out/tublo.js" \
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sMODULARIZE -sEXPORT_NAME=createTublo -sENVIRONMENT=web \
  -sALLOW_MEMORY_GROWTH -sINITIAL_MEMORY=33554432 -sEXIT_RUNTIME=0 -sFILESYSTEM=1 -sERROR_ON_UNDEFINED_SYMBOLS=1 \
  -Wl,--wrap=fopen --pre-js "$web/page.js" "${data[@]}"
cp "$web/tublo.html" "$out/tublo.html"
cp "$root/data/tublo.wav" "$out/tublo.wav"
# The level editor beside the game (tools/level/web), from the same objects.
"$root/scripts/build-editor.sh" "$out" "${objects[@]}"

# MIDI: fetched by the page in the background once the title is up.
cp "$synth/externals/libfluidsynth-2.4.6.js" "$out/midi/libfluidsynth.js"
cp "$synth/dist/js-synthesizer.min.js" "$out/midi/"
# Each comes with its licence: FluidSynth's and js-synthesizer's, and the SoundFont's terms
# as Debian ships them.
cp "$synth/externals/LICENSE.fluidsynth.txt" "$out/midi/fluidsynth.LICENSE"
cp "$synth/LICENSE" "$out/midi/js-synthesizer.LICENSE"
cp "$soundfont" "$out/midi/TimGM6mb.sf2"
cp /usr/share/doc/timgm6mb-soundfont/copyright "$out/midi/TimGM6mb.copyright"

size() { printf '%-24s %9d bytes  %9d gzipped\n' "$1" "$(stat -c %s "$out/$1")" "$(gzip -9c "$out/$1" | wc -c)"; }
echo "Tublo for the browser in $out:"
for f in tublo.html tublo.js tublo.wasm tublo.data tublo.wav midi/libfluidsynth.js midi/js-synthesizer.min.js midi/TimGM6mb.sf2; do
  size "$f"
done
game=$(( $(gzip -9c "$out/tublo.js" | wc -c) + $(gzip -9c "$out/tublo.wasm" | wc -c) ))
echo "tublo.js + tublo.wasm gzipped: $game bytes (limit 409600)"
[ "$game" -lt 409600 ] || { echo "build-web.sh: the game's code is over 400 KB gzipped" >&2; exit 1; }
