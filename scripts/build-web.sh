#!/usr/bin/env bash
# Builds Tublo for the browser into build-web/ (tublo.html and the page's scripts, tublo.js,
# tublo.wasm, tublo.data, tublo.wav, midi/ with FluidSynth for the web and the General MIDI
# SoundFont, the icons, the web app manifest and the offline copy's sw.js), then prints the
# files' sizes raw and gzipped. Installs what it needs first: Debian's emscripten, nodejs
# and npm, libpng for the icons, and the npm packages pinned in tools/web/package-lock.json.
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

"$root/scripts/install-deps.sh" emscripten nodejs g++ gzip libpng-dev timgm6mb-soundfont
# Some nodejs packages (NodeSource's) carry their own npm and conflict with Debian's.
command -v npm >/dev/null || "$root/scripts/install-deps.sh" npm
soundfont=/usr/share/sounds/sf2/TimGM6mb.sf2
web="$root/platform/hosts/web"
obj="$out/obj"
mkdir -p "$obj" "$out/midi" "$out/npm" "$out/icons"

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

# The favicon and the manifest's icons: the program icon's pictures, drawn by our art tool
# as for the desktop's icons (tools/art/README.md).
art=("$root"/tools/art/{main,source,bmp,preview}.cpp)
if [ ! -x "$obj/tublo-art" ] || [ -n "$(find "${art[@]}" "$root"/tools/art/*.h -newer "$obj/tublo-art")" ]; then
  c++ -O1 -std=c++17 -DTUBLO_ART_SRC="\"$root/tools/art/src\"" -o "$obj/tublo-art" "${art[@]}" -lpng
fi
"$obj/tublo-art" icons "$obj/icons" tublo
for size in 16 32 64 128 256; do
  cp "$obj/icons/${size}x${size}/apps/tublo.png" "$out/icons/tublo-$size.png"
done

# Everything the desktop game links, with the web host; libsndfile and FluidSynth are
# replaced by the web's own (platform/hosts/web/shim). The world's digest for demos comes
# from the replay runner's world state, as on the desktop.
sources=("$obj/resource_table.cpp" "$root/tools/replay/world_state.cpp")
while IFS= read -r f; do sources+=("$f"); done < <(
  find "$root/game" "$root/platform/src" "$root/platform/hosts/shared" "$web" -name '*.cpp' | sort)
# The version, as the desktop build has it from CMake's project().
version=$(sed -n 's/^project(tublo VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
[ -n "$version" ] || { echo "build-web.sh: no version in CMakeLists.txt's project()" >&2; exit 1; }
# WebAssembly's 128-bit vectors carry the layer's SSE2 and SSSE3 pixel loops
# (platform/src/ddraw/pixel_format.h); bulk memory makes each memcpy one memory.copy.
# tests/platform/web/equivalence.sh builds the display's equivalence test with these flags.
simd=(-msimd128 -mssse3 -mbulk-memory)
flags=(-O2 -std=c++17 -Wall -Wextra -Werror "${simd[@]}" -DTUBLO_VERSION=\"$version\"
       -I"$web/shim" -I"$root/platform/include" -I"$root/platform" -I"$root/platform/src"
       -I"$root/platform/hosts/shared" -I"$root/game")
printf '%s\n' "${flags[@]}" > "$obj/flags.new"
cmp -s "$obj/flags.new" "$obj/flags" || { rm -f "$obj"/*.o; mv "$obj/flags.new" "$obj/flags"; }
rm -f "$obj/flags.new"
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
# ASYNCIFY instruments only the functions that can be on the stack while the game waits
# (for a frame's slot, an animation frame, a message box, a fetched file): those that reach
# one of those waits through direct calls, and FlipScreen, whose lpDDSPrimary->Flip is the
# one call through a pointer that leads to a wait (Flip's present). Every other call through
# a pointer (COM methods, the window procedure, the mixer's sources) is taken never to wait,
# which leaves the game's drawing and the mixer uninstrumented: a quarter less code, and the
# unwinding and rewinding quicker. A new call through a pointer that can reach a wait must
# be added here.
em++ -O2 "${simd[@]}" "${objects[@]}" -o "$out/tublo.js" \
  -sASYNCIFY -sASYNCIFY_IGNORE_INDIRECT=1 -sASYNCIFY_ADD='["FlipScreen()"]' -sASYNCIFY_STACK_SIZE=65536 \
  -sMODULARIZE -sEXPORT_NAME=createTublo -sENVIRONMENT=web \
  -sALLOW_MEMORY_GROWTH -sINITIAL_MEMORY=16777216 -sEXIT_RUNTIME=0 -sFILESYSTEM=1 -sERROR_ON_UNDEFINED_SYMBOLS=1 \
  -sEXPORTED_RUNTIME_METHODS=FS,addRunDependency,removeRunDependency \
  -Wl,--wrap=fopen --pre-js "$web/page.js" --pre-js "$web/layout.js" --pre-js "$web/touch.js" \
  --pre-js "$web/gamepad.js" "${data[@]}"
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

# The page, with the sizes of what its loading bar counts written into loading.js.
cp "$web/tublo.html" "$web/offline.js" "$web/demo.js" "$web/tublo.webmanifest" "$out/"
sizes="\"tublo.wasm\": $(stat -c %s "$out/tublo.wasm"), \"tublo.data\": $(stat -c %s "$out/tublo.data")"
sed "s|{/\* sizes \*/}|{$sizes}|" "$web/loading.js" >"$out/loading.js"
grep -q '"tublo.wasm": [0-9]' "$out/loading.js" || { echo "build-web.sh: no sizes written into loading.js" >&2; exit 1; }

# The offline copy: sw.js with the build's files, and its version, a hash of them all, so
# a new build replaces what a player's browser kept. What the page fetches only when
# wanted (the MIDI synthesiser, the SoundFont, tublo.wav) is kept once fetched.
later=(midi/libfluidsynth.js midi/js-synthesizer.min.js midi/TimGM6mb.sf2 tublo.wav)
files=()
while IFS= read -r f; do
  case " ${later[*]} " in *" $f "*) continue ;; esac
  files+=("$f")
done < <(cd "$out" && find . \( -path ./obj -o -path ./editor-obj -o -path ./npm -o -path './test*' \) -prune -o \
           -type f ! -name sw.js -print | sed 's|^\./||' | LC_ALL=C sort)
offline=$(cd "$out" && for f in "${files[@]}" "${later[@]}"; do echo "$f"; cat "$f"; done | sha256sum | cut -c1-16)
quoted() { local list=""; for f in "$@"; do list+="${list:+, }\"$f\""; done; echo "$list"; }
sed -e "s|^const kVersion = .*|const kVersion = \"$offline\"; // the build's hash|" \
    -e "s|^const kFiles = .*|const kFiles = [$(quoted "${files[@]}")]; // cached when this worker installs|" \
    -e "s|^const kLater = .*|const kLater = [$(quoted "${later[@]}")]; // cached when first fetched|" \
    "$web/sw.js" >"$out/sw.js"
grep -q "^const kVersion = \"$offline\"" "$out/sw.js" && grep -q '^const kFiles = \["' "$out/sw.js" ||
  { echo "build-web.sh: no version or files written into sw.js" >&2; exit 1; }

size() { printf '%-24s %9d bytes  %9d gzipped\n' "$1" "$(stat -c %s "$out/$1")" "$(gzip -9c "$out/$1" | wc -c)"; }
echo "Tublo for the browser in $out:"
code=(loading.js offline.js demo.js sw.js tublo.js tublo.wasm)
for f in tublo.html "${code[@]}" tublo.data tublo.wav midi/libfluidsynth.js midi/js-synthesizer.min.js midi/TimGM6mb.sf2; do
  size "$f"
done
game=0
for f in "${code[@]}"; do game=$(( game + $(gzip -9c "$out/$f" | wc -c) )); done
echo "the game's JS + wasm gzipped (${code[*]}): $game bytes (limit 409600); offline copy $offline"
[ "$game" -lt 409600 ] || { echo "build-web.sh: the game's code is over 400 KB gzipped" >&2; exit 1; }
