#!/usr/bin/env bash
# The metainfo's screenshot is what its replay script shows today: replays
# packaging/linux/screenshot.replay and compares the frame with the committed picture.
#   screenshot_check.sh TUBLO_REPLAY SOURCE_DIR WORK_DIR
set -u
replay=$1 source=$2 work=$3
command -v compare >/dev/null || {
    echo "SKIP: ImageMagick's compare is not installed"
    [ "${CI:-}" = "true" ] && exit 1
    exit 77
}
rm -rf "$work"
mkdir -p "$work/packaging/linux"
(cd "$work" && "$replay" --dir "$source/data" "$source/packaging/linux/screenshot.replay") || exit 1
diff=$(compare -metric AE "$work/packaging/linux/screenshot.png" "$source/packaging/linux/screenshot.png" null: 2>&1)
if [ "$diff" != "0" ]; then
    echo "FAIL: packaging/linux/screenshot.png differs from what screenshot.replay shows ($diff pixels);"
    echo "      make it again: <build>/tools/replay/tublo-replay --dir data packaging/linux/screenshot.replay"
    exit 1
fi
echo "PASS: the screenshot is what screenshot.replay shows"
