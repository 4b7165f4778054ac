#!/usr/bin/env bash
# Builds the Debian package of Tublo, BUILD_DIR/package/tublo_<version>_<arch>.deb (default
# build/), from the same build the tests use, and checks it with lintian: any error fails.
# Extra arguments go to cmake.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
"$root/scripts/install-deps.sh" dpkg-dev lintian
BUILD_DIR=$build "$root/scripts/build.sh" "$@"
rm -rf "$build/package"
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/package/tublo_*.deb)
lintian --fail-on error "$deb" >&2 || {
    echo "lintian found errors in $deb" >&2
    exit 1
}
echo "$deb"
