#!/usr/bin/env bash
# The browser frame's benchmark: builds the web version (scripts/build-web.sh) and prints
# where each frame's main-thread time goes in headless Chromium at 32 and 8 bits
# (bench/web/frame_parts.py). Installs Chromium, its driver, Selenium and the websocket
# client the trace comes through. Extra arguments
# go to frame_parts.py (--rounds N, --seconds S, --depths 32,8).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
"$root/scripts/install-deps.sh" chromium chromium-driver python3-selenium python3-trio-websocket
"$root/scripts/build-web.sh" >/dev/null
exec /usr/bin/python3 "$root/bench/web/frame_parts.py" "${WEB_BUILD_DIR:-$root/build-web}" "$@"
