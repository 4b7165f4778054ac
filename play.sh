#!/usr/bin/env bash
# Installs what is missing, builds Tublo and starts it from data/ (its working directory).
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
cd "$root/data"
exec "$root/build/game/tublo"
