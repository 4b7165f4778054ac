#!/usr/bin/env bash
# The browser test: builds the web version (scripts/build-web.sh), runs the display's
# equivalence test on its layer under node (equivalence.sh) and plays it in headless
# Chromium against the replay runner of a desktop build (BUILD_DIR, default build/, which
# must already hold tools/replay/tublo-replay). Installs Chromium, its driver and Selenium.
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
build=${BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh" chromium chromium-driver python3-selenium
"$root/scripts/build-web.sh"
"$root/tests/platform/web/equivalence.sh"
exec /usr/bin/python3 "$root/tests/platform/web/browser_test.py" "${WEB_BUILD_DIR:-$root/build-web}" \
  "$build/tools/replay/tublo-replay" "$root/tests/tools/replay/golden" "$root/data"
