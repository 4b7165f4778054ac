#!/usr/bin/env bash
# The display's areas of the layer include one another one way only: pixels/ (pixel values
# and colour tables) includes no other area, GDI may include pixels/ but never DirectDraw,
# which sits above both (its surfaces open GDI's DCs). Lists every include against that.
#   check_platform_areas.sh PLATFORM_SRC_DIR
set -euo pipefail
src=${1:?usage: check_platform_areas.sh PLATFORM_SRC_DIR}

# area | the areas it must not include ("*": any other)
rules=(
  "pixels|*"
  "gdi|ddraw"
)
areas=$(find "$src" -mindepth 1 -maxdepth 1 -type d -printf '%f\n' | sort)

bad=0 checked=0
for rule in "${rules[@]}"; do
  IFS='|' read -r area forbidden <<<"$rule"
  [ -d "$src/$area" ] || { echo "no folder $src/$area"; exit 1; }
  while IFS= read -r line; do
    checked=$((checked + 1))
    header=$(sed -E 's/^[^#]*#\s*include\s*"([^"]+)".*/\1/' <<<"${line#*:}")
    other=${header%%/*}
    [ "$other" = "$header" ] && continue  # the area's own header or one the layer shares
    [ "$other" = "$area" ] && continue
    grep -qx "$other" <<<"$areas" || continue  # not an area of the layer
    if [ "$forbidden" = "*" ] || [[ " $forbidden " == *" $other "* ]]; then
      echo "${line%%:*}: includes \"$header\": $area/ must not include $other/"
      bad=1
    fi
  done < <(grep -H -E '^\s*#\s*include\s*"' "$src/$area"/*.h "$src/$area"/*.cpp 2>/dev/null || true)
done
[ "$checked" -gt 0 ] || { echo "no includes found under $src: the check would prove nothing"; exit 1; }
exit "$bad"
