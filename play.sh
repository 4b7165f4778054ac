#!/usr/bin/env bash
# Installs what is missing, builds the game alone (./test.sh builds everything) into
# BUILD_DIR (default: build/) and starts it from data/ (its working directory).
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" --game
cd "$root/data"
exec "${BUILD_DIR:-$root/build}/game/tublo" "$@"
