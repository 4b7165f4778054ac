#!/usr/bin/env bash
# Builds the display and drawing tests, the sdl host's texture and sharp-filter tests and the
# replay tests with the vector pixel loops compiled out (-DTUBLO_SIMD=OFF) into BUILD_DIR
# (default build-plain/) and runs them, so the plain fallbacks stay correct: the same goldens
# and per-pixel models must hold.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-plain}
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S "$root" -B "$build" -DTUBLO_SIMD=OFF -DTUBLO_BENCH=OFF -DTUBLO_LTO=OFF -DTUBLO_WERROR=ON >/dev/null
cmake --build "$build" -j "$jobs" --target ddraw_tests gdi_tests sdl_texture_tests sdl_scale_tests replay_tests \
  tublo-replay >/dev/null
# The switch must reach the code: the plain-build check is compiled in and passes.
"$build/tests/platform/ddraw/ddraw_tests" --gtest_list_tests | grep -q EveryFormAskedForGivesThePlainLoops ||
  { echo "simd-off-check: TUBLO_NO_SIMD did not reach the display tests" >&2; exit 1; }
"$build/tests/platform/ddraw/ddraw_tests" --gtest_brief=1
"$build/tests/platform/gdi/gdi_tests" --gtest_brief=1
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$build/tests/platform/sdl/sdl_texture_tests" --gtest_brief=1
"$build/tests/platform/sdl/sdl_scale_tests" --gtest_brief=1
"$build/tests/tools/replay/replay_tests" --gtest_brief=1
