#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test (headless, plus a smoke
# test of the real game under a virtual X display).
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$@"
cd "${BUILD_DIR:-$root/build}"
ctest --output-on-failure -j "$(nproc 2>/dev/null || echo 2)"
