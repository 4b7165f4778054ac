#!/usr/bin/env bash
# Runs the sdl host's present benchmark on a virtual X display (Xvfb) through SDL's x11
# driver, the path the game takes on a Linux desktop; extra arguments go to the benchmark.
#   bench/sdl_present/run.sh [BUILD_DIR] [--benchmark_repetitions=9 ...]
# SCREEN (default 1920x1080x24) sets the virtual screen, which the window fills.
set -eu
build=${1:-build}
shift || true
command -v xvfb-run >/dev/null || { echo "run.sh: needs xvfb-run (Debian package xvfb)" >&2; exit 1; }
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11
exec xvfb-run -a -s "-screen 0 ${SCREEN:-1920x1080x24}" "$build/bench/sdl_present/bench_sdl_present" "$@"
