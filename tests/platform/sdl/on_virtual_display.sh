#!/usr/bin/env bash
# Runs a test program on a virtual X display (Xvfb) with SDL's dummy audio.
#   on_virtual_display.sh PROGRAM [ARGS...]
# Exits 77 (skipped) when Xvfb is missing; under CI=true a missing Xvfb is a failure.
set -u
if ! command -v Xvfb >/dev/null || ! command -v xauth >/dev/null || ! command -v mcookie >/dev/null; then
    echo "SKIP: Xvfb, xauth or mcookie is not installed (Debian packages xvfb xauth util-linux)"
    [ "${CI:-}" = "true" ] && exit 1
    exit 77
fi
export SDL_AUDIODRIVER=dummy
# In a sanitizer build the display libraries (D-Bus, the GL driver) keep memory until exit;
# LeakSanitizer would count it against the program. Leaks of our own are found headless.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
exec "$(dirname "$0")/../../support/virtual_display.sh" "$@"
