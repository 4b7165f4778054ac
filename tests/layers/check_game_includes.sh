#!/usr/bin/env bash
# game/ may include only the C and C++ standard library, its own headers and the layer's
# API headers; anything else (SDL, POSIX, host code) would tie the game to one platform.
set -euo pipefail
game_dir=${1:?usage: check_game_includes.sh GAME_DIR}

api='windows|ddraw|dsound|mmsystem|io|fcntl'
# C++ headers have no extension; the C headers the game may use are listed.
c_headers='assert|ctype|errno|float|limits|math|stdarg|stddef|stdint|stdio|stdlib|string|time|stdbool'

bad=0
while IFS= read -r line; do
  file=${line%%:*}
  header=$(sed -E 's/^[^#]*#\s*include\s*[<"]([^>"]+)[>"].*/\1/' <<<"${line#*:}")
  case "$header" in
    *.h)
      name=${header%.h}
      if [[ "$header" == */* ]]; then
        echo "$file: includes $header (a path outside the game)"; bad=1
      elif [[ "$line" == *'"'* ]]; then
        [ -f "$game_dir/$header" ] || { echo "$file: includes \"$header\", which is not a game header"; bad=1; }
      elif ! [[ "$name" =~ ^($api|$c_headers)$ ]]; then
        echo "$file: includes <$header>, which is neither the standard library nor the layer's API"; bad=1
      fi
      ;;
    */*) echo "$file: includes <$header> (a path outside the game)"; bad=1 ;;
    *) [[ "$header" =~ ^[a-z_]+$ ]] || { echo "$file: includes <$header>"; bad=1; } ;;
  esac
done < <(grep -H -E '^\s*#\s*include' "$game_dir"/*.h "$game_dir"/*.cpp)

if grep -l -E '\bSDL_|\bfluid_|\bsf_open\b' "$game_dir"/*.h "$game_dir"/*.cpp; then
  echo "game/ calls SDL, FluidSynth or libsndfile directly"; bad=1
fi
[ $bad -eq 0 ] && echo "game/ includes only the standard library, its own headers and the layer's API"
exit $bad
