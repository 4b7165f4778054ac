#!/usr/bin/env bash
# Runs the sdl host's present benchmark twice; extra arguments go to the benchmark.
#   bench/sdl_present/run.sh [BUILD_DIR] [--benchmark_repetitions=9 ...]
# 1. SDL's dummy video driver with the software renderer: the host's whole path (texture
#    lock, conversion, the copy into the window's memory, present) with no display server
#    behind it, which is the game's thread's own share on a desktop whose GPU draws and
#    shows the frame (there the copy is the texture's upload). The borders stay in the
#    window's memory, so they are drawn only after it changes.
# 2. SDL's x11 driver on a virtual X display (Xvfb, SCREEN, default 1024x768x24): the same,
#    plus Mesa's software GL drawing and copying the window on the game's thread.
set -eu
build=${1:-build}
shift || true
program=$build/bench/sdl_present/bench_sdl_present
export SDL_AUDIODRIVER=dummy
echo "== dummy video driver"
SDL_VIDEODRIVER=dummy "$program" "$@"
if command -v xvfb-run >/dev/null; then
    echo "== x11 on Xvfb ${SCREEN:-1024x768x24}"
    SDL_VIDEODRIVER=x11 xvfb-run -a -s "-noreset -screen 0 ${SCREEN:-1024x768x24}" "$program" "$@"
else
    echo "run.sh: xvfb-run is missing (Debian package xvfb): the x11 run is left out" >&2
fi
