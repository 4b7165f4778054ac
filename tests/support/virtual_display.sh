#!/usr/bin/env bash
# Runs a command on a virtual X display (Xvfb, 1024x768x24, or TUBLO_X_SCREEN) of its own
# and returns its exit code. The server picks a display number nobody uses (-displayfd): a number taken
# only by name (xvfb-run -a looks at lock files in /tmp) can belong to a server this
# machine shares through its socket namespace, and a client would then reach that one.
#   virtual_display.sh COMMAND [ARGS...]      needs Xvfb, xauth and mcookie
set -u
dir=$(mktemp -d "${TMPDIR:-/tmp}/tublo-x.XXXXXX") || exit 1
cookie=$(mcookie) || exit 1
touch "$dir/server" "$dir/client"
# The server accepts every cookie in its file; the client looks its display's one up.
xauth -q -f "$dir/server" add :0 . "$cookie" || exit 1
# -noreset: by default the server resets whenever its last client leaves, and a client that
# connects meanwhile is turned away now and then; the tests' window searches come and go
# while the game is still starting, so the game would sometimes find no display.
Xvfb -displayfd 3 -screen 0 "${TUBLO_X_SCREEN:-1024x768x24}" -nolisten tcp -noreset -auth "$dir/server" 3>"$dir/display" \
    >"$dir/xvfb.log" 2>&1 &
server=$!
finish() {
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
    rm -rf "$dir"
}
trap finish EXIT
# The number is written once the server takes connections; a busy machine may be slow.
display=""
until=$((SECONDS + 60))
while [ -z "$display" ] && [ "$SECONDS" -lt "$until" ]; do
    kill -0 "$server" 2>/dev/null || break
    sleep 0.05
    read -r display <"$dir/display"
done
if [ -z "$display" ]; then
    echo "virtual_display.sh: Xvfb did not start:" >&2
    cat "$dir/xvfb.log" >&2
    exit 1
fi
xauth -q -f "$dir/client" add ":$display" . "$cookie" || exit 1
DISPLAY=:$display XAUTHORITY=$dir/client "$@"
