#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test (headless, plus a smoke
# test of the real game under a virtual X display). Under CI=true a test that did not run
# (skipped, for want of data or a tool) fails the run.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$@"
cd "${BUILD_DIR:-$root/build}"
if [ "${CI:-}" != "true" ]; then
  exec ctest --output-on-failure -j "$(nproc 2>/dev/null || echo 2)"
fi
status=0
ctest --output-on-failure -j "$(nproc 2>/dev/null || echo 2)" 2>&1 | tee ctest-ci.log || status=$?
if grep -q "^The following tests did not run:" ctest-ci.log; then
  echo "CI=true: the tests listed as not run above count as failures"
  status=1
fi
exit "$status"
