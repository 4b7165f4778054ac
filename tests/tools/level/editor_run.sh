#!/usr/bin/env bash
# The level editor's browser test: builds the web version (scripts/build-web.sh, which builds
# the editor beside the game) and drives editor.html in headless Chromium against tublo-level
# and the replay runner of a desktop build (BUILD_DIR, default build/, which must already hold
# them). Installs Chromium, its driver and Selenium.
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
build=${BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh" chromium chromium-driver python3-selenium
"$root/scripts/build-web.sh"
exec /usr/bin/python3 "$root/tests/tools/level/editor_test.py" "${WEB_BUILD_DIR:-$root/build-web}" \
  "$build/tools/replay/tublo-replay" "$build/tools/level/tublo-level" "$root/data"
