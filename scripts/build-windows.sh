#!/usr/bin/env bash
# Builds the Windows game with MinGW-w64: build-windows/tublo.exe (64-bit; with "i686" as
# the first argument, build-windows-i686/ and a 32-bit exe) and a zip beside it, tublo/
# holding tublo.exe with the files of data/ next to it, as the game reads them from its
# working directory. Installs mingw-w64 and zip when missing. Extra arguments go to cmake.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
arch=x86_64
if [ "${1:-}" = i686 ] || [ "${1:-}" = x86_64 ]; then arch=$1; shift; fi
out=${WINDOWS_BUILD_DIR:-$root/build-windows}
[ "$arch" = x86_64 ] || out=${WINDOWS_BUILD_DIR:-$root/build-windows-$arch}

"$root/scripts/install-deps.sh" mingw-w64 zip cmake make
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 4 ] && jobs=4
cmake -S "$root" -B "$out" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-$arch.cmake" \
  -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
cmake --build "$out" -j "$jobs"

# The zip: one folder to unpack anywhere and start tublo.exe in.
stage="$out/zip/tublo"
rm -rf "$out/zip"
mkdir -p "$stage"
cp "$out/tublo.exe" "$stage/"
cp -r "$root/data/." "$stage/"
zip_file="$out/tublo-windows-$arch.zip"
rm -f "$zip_file"
(cd "$out/zip" && zip -qr -X "$zip_file" tublo)
echo "Windows build: $out/tublo.exe, $zip_file"
