#!/usr/bin/env bash
# Configures and builds Tublo into BUILD_DIR (default: build/). Extra arguments go to cmake.
#   build.sh [--game] [CMAKE_ARGS...]
# --game builds only the game program (what ./play.sh starts), not the tools, tests,
# benchmarks and fuzz targets; without it everything is built.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
jobs=$(nproc 2>/dev/null || echo 2)
targets=()
if [ "${1:-}" = "--game" ]; then
  targets=(--target tublo)
  shift
fi
cmake -S "$root" -B "$build" "$@" >/dev/null
cmake --build "$build" -j "$jobs" "${targets[@]}"
