#!/usr/bin/env bash
# The real tublo program's answers to --version, --help, --print-settings, bad command lines
# and demo files it cannot use: what it prints where, and its exit code; and the player's
# desktop settings file read before anything else, a bad line said first on stderr. No
# display is given, so a game that started anyway would say it cannot open a window, which
# the exact stderr checks would catch.
#   command_line.sh TUBLO_PROGRAM VERSION
set -u
exe=$1
version=$2
failures=0
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# expect CODE STDOUT_FIRST_LINE STDERR_FIRST_LINE ARGS...
expect() {
    local code=$1 want_out=$2 want_err=$3
    shift 3
    (cd "$out" && timeout 60 "$exe" "$@" >"$out/stdout" 2>"$out/stderr")
    local got=$?
    local got_out got_err
    got_out=$(head -n 1 "$out/stdout")
    got_err=$(head -n 1 "$out/stderr")
    if [ "$got" -ne "$code" ] || [ "$got_out" != "$want_out" ] || [ "$got_err" != "$want_err" ]; then
        echo "FAIL: tublo $*: exit $got (want $code), stdout '$got_out' (want '$want_out'), stderr '$got_err' (want '$want_err')"
        failures=$((failures + 1))
        return
    fi
    # A refusal prints the usage after its reason; an answer prints nothing on stderr. A demo
    # file that cannot be used is said in one line, without the usage.
    if [ "$code" -eq 2 ] && [ -z "${demo_file:-}" ] && ! sed -n 2p "$out/stderr" | grep -q '^usage: tublo '; then
        echo "FAIL: tublo $*: no usage after the reason"
        failures=$((failures + 1))
    fi
    echo "ok: tublo $* -> $got"
}

usage="usage: tublo [--data DIR] [--levels FILE] [--level N] [--window | --fullscreen]"
expect 0 "Tublo $version" "" --version
expect 0 "Tublo $version" "" --window --version
expect 0 "$usage" "" --help
expect 0 "; Tublo's desktop settings: what the desktop game adds to the game's tublo.ini." "" --print-settings
expect 0 "; Tublo's desktop settings: what the desktop game adds to the game's tublo.ini." "" --print-settings --bogus
expect 2 "" "tublo: unknown option --bogus" --bogus
expect 2 "" "tublo: unknown option --bogus" --bogus --version
expect 2 "" "tublo: --scale: '0' is not a whole number from 1 to 16" --scale 0
expect 2 "" "tublo: --scale needs a value" --scale
expect 2 "" "tublo: --data: '/nonexistent/tublo' is not a folder" --data /nonexistent/tublo
expect 2 "" "tublo: --window and --fullscreen cannot both be given" --window --fullscreen
# A level the file does not have is refused before the game starts.
mkdir -p "$out/game"
printf '!1 one\n' >"$out/game/levels.dat"
expect 2 "" "tublo: --level: '12' is not a level number from 0 to 9" --level 12
expect 2 "" "tublo: --levels: 'nowhere.dat' is not a file" --levels nowhere.dat
expect 2 "" "tublo: --level 1: levels.dat: the game plays its levels 0 to 0 only (one for each '!' in it)" \
    --data "$out/game" --level 1
expect 2 "" "tublo: --level 0: game/levels.dat: the game finds no level 0 in it" --levels game/levels.dat --level 0

expect 2 "" "tublo: --record and --playdemo cannot both be given" --record a.txt --playdemo b.txt
expect 2 "" "tublo: --every needs --record" --every 60
expect 2 "" "tublo: --every: '1e3' is not a whole number of frames from 0 to 1000000" --record a.txt --every 1e3
expect 2 "" "tublo: --playdemo needs a file name" --playdemo=

# Demo files it cannot use: refused before any window opens, the line named.
demo_file=1
printf 'frames 2\npress SPACE\njump\n' >"$out/bad.txt"
expect 2 "" "tublo: $out/bad.txt: line 3: unknown command 'jump'" --playdemo "$out/bad.txt"
printf 'frames 2\nfr\001mes 3\n' >"$out/junk.txt"
expect 2 "" "tublo: $out/junk.txt: line 2: unknown command 'fr\\x01mes'" --playdemo "$out/junk.txt"
expect 2 "" "tublo: cannot read /nonexistent/demo.txt: No such file or directory" --playdemo /nonexistent/demo.txt
expect 2 "" "tublo: cannot read /dev/zero: not a regular file" --playdemo /dev/zero
expect 2 "" "tublo: cannot write /nonexistent/demo.txt: No such file or directory" --record /nonexistent/demo.txt

# The printed file holds every setting, each once.
(cd "$out" && "$exe" --print-settings >"$out/printed")
for key in start windowscale scaling musicvolume effectsvolume autopause key_left key_fire key_quit key_pause \
    pad_jump pad_quit pad_pause; do
    [ "$(grep -c "^$key = " "$out/printed")" -eq 1 ] || { echo "FAIL: --print-settings has no single '$key = ' line"; failures=$((failures + 1)); }
done

# The player's tublo-desktop.ini is read before the window is asked for: its bad line comes
# first on stderr, naming the file and the line.
mkdir -p "$out/home/.config/tublo"
printf 'scaling = integer\nscaling = zoom\n' >"$out/home/.config/tublo/tublo-desktop.ini"
(cd "$out" && HOME="$out/home" XDG_CONFIG_HOME= timeout 60 "$exe" >"$out/stdout" 2>"$out/stderr")
want="tublo: $out/home/.config/tublo/tublo-desktop.ini:2: scaling = 'zoom' is not fit, integer or stretch; using fit"
if [ "$(head -n 1 "$out/stderr")" = "$want" ]; then
    echo "ok: a bad line of the player's tublo-desktop.ini is said first"
else
    echo "FAIL: stderr begins '$(head -n 1 "$out/stderr")', not '$want'"
    failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] || exit 1
echo "PASS"
