#!/usr/bin/env bash
# Checks tublo as a player gets it: installs it into a throw-away folder (cmake --install
# into a prefix that is then moved, or dpkg -x of the package), checks that exactly the
# game and its data are there, the validators accept the desktop entry and the metainfo,
# the icons are crisp whole-factor scalings and the manual page reads cleanly; then starts
# the installed program from /: its title shows and a window close ends it with code 0.
#
#   install_check.sh --cmake BUILD_DIR WORK_DIR      cmake --install of that build
#   install_check.sh --deb PACKAGE BUILD_DIR WORK_DIR  dpkg -x of the package
# BUILD_DIR also gives the window-closing helper (tests/support/x_close_window).
# Exits 77 (skipped, saying why) when a tool is missing; under CI=true that is a failure.
set -u
source=$(cd "$(dirname "$0")/../.." && pwd)
smoke=$source/tests/smoke/smoke.sh
golden=$source/tests/tools/replay/golden
mode=${1:-}
if [ "$mode" = "--deb" ]; then
    package=${2:-} build=${3:-} work=${4:-}
else
    build=${2:-} work=${3:-}
fi
[ -n "$work" ] || { echo "usage: install_check.sh --cmake BUILD_DIR WORK_DIR | --deb PACKAGE BUILD_DIR WORK_DIR"; exit 2; }
close_tool=$build/tests/support/x_close_window
id=io.github.tublo.Tublo

skip() {
    echo "SKIP: $*"
    [ "${CI:-}" = "true" ] && exit 1
    exit 77
}
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }

[ -x "$close_tool" ] || skip "$close_tool is not built"
for tool in desktop-file-validate appstreamcli identify convert compare man gzip readelf; do
    command -v "$tool" >/dev/null ||
        skip "$tool is not installed (Debian packages desktop-file-utils appstream imagemagick man-db binutils)"
done

rm -rf "$work"
mkdir -p "$work"
case $mode in
    --cmake)
        # Installed into one prefix and then moved: the game must find its data from where
        # it is, not where it was installed.
        prefix=$work/moved bindir=bin
        cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" || { cat "$work/install.log"; exit 1; }
        mv "$work/prefix" "$prefix"
        ;;
    --deb)
        command -v dpkg-deb >/dev/null || skip "dpkg-deb is not installed"
        dpkg-deb -x "$package" "$work/root" || exit 1
        # The package's prefix is wherever it put the game (under games/, as Debian's games are).
        game=$(find "$work/root" -path '*/games/tublo' -type f -print -quit)
        [ -n "$game" ] || { echo "FAIL: the package holds no games/tublo"; exit 1; }
        prefix=$(dirname "$(dirname "$game")") bindir=games
        ;;
    *)
        echo "usage: install_check.sh --cmake BUILD_DIR WORK_DIR | --deb PACKAGE BUILD_DIR WORK_DIR"
        exit 2
        ;;
esac
share=$prefix/share

# ---- Exactly these files: the game, its level tool, its data and the desktop's files; no
# other tools, tests, benchmarks or headers.
expected=$(sort <<EOF2
$bindir/tublo
$bindir/tublo-level
share/applications/$id.desktop
share/doc/tublo/changelog.gz
share/doc/tublo/copyright
share/icons/hicolor/16x16/apps/$id.png
share/icons/hicolor/32x32/apps/$id.png
share/icons/hicolor/64x64/apps/$id.png
share/icons/hicolor/128x128/apps/$id.png
share/icons/hicolor/256x256/apps/$id.png
share/man/man6/tublo-level.6.gz
share/man/man6/tublo.6.gz
share/metainfo/$id.metainfo.xml
share/tublo/TUBLO.MID
share/tublo/levels.dat
share/tublo/tublo.aud
share/tublo/tublo.ini
share/tublo/tublo.wav
EOF2
)
found=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | sort)
if [ "$found" = "$expected" ]; then ok "the install holds exactly the game, its data and its desktop files"; else
    fail "installed files differ from the expected layout:"
    diff <(echo "$expected") <(echo "$found")
fi
if [ -d "$prefix" ] && [ -z "$(cd "$prefix" && find . -type d -empty)" ]; then ok "no empty folders"; else
    fail "empty folders: $(cd "$prefix" && find . -type d -empty | tr '\n' ' ')"
fi
for f in levels.dat tublo.ini tublo.aud tublo.wav TUBLO.MID; do
    cmp -s "$source/data/$f" "$share/tublo/$f" || fail "share/tublo/$f is not data/$f"
done
[ -x "$prefix/$bindir/tublo" ] || fail "$bindir/tublo is not executable"
# The level tool works where it is installed: it checks the shipped levels (clean).
if "$prefix/$bindir/tublo-level" check --quick "$share/tublo/levels.dat"; then
    ok "the installed tublo-level finds the shipped levels clean"
else
    fail "the installed tublo-level check of share/tublo/levels.dat"
fi

# ---- Validators.
if out=$(desktop-file-validate "$share/applications/$id.desktop" 2>&1) && [ -z "$out" ]; then
    ok "desktop-file-validate accepts the desktop entry"
else
    fail "desktop-file-validate: $out"
fi
grep -qx "Icon=$id" "$share/applications/$id.desktop" || fail "the desktop entry does not name the icon $id"
grep -qx "Terminal=false" "$share/applications/$id.desktop" || fail "the desktop entry does not say Terminal=false"
grep -qx "Categories=Game;ArcadeGame;" "$share/applications/$id.desktop" || fail "the desktop entry's categories"
if out=$(appstreamcli validate --no-net "$share/metainfo/$id.metainfo.xml" 2>&1); then
    ok "appstreamcli validate --no-net accepts the metainfo"
else
    fail "appstreamcli: $out"
fi
for want in "<screenshot type=\"default\">" "<project_license>MIT</project_license>" "<control>gamepad</control>" \
    "<launchable type=\"desktop-id\">$id.desktop</launchable>" "<release version=\"0.1\""; do
    grep -qF "$want" "$share/metainfo/$id.metainfo.xml" || fail "the metainfo lacks $want"
done
grep -qF "License: Expat" "$share/doc/tublo/copyright" || fail "copyright names no licence"
head -n 1 "$share/doc/tublo/copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "copyright is not in the machine-readable format"
zcat "$share/doc/tublo/changelog.gz" | head -n 1 | grep -q '^tublo (0\.1) ' || fail "changelog.gz is not tublo's changelog"

# ---- The manual page: compressed, and man renders it without a warning; every option and
# every desktop setting is in it.
if warnings=$(MANWIDTH=80 man --warnings -l "$share/man/man6/tublo.6.gz" 2>&1 >"$work/man.txt") && [ -z "$warnings" ]; then
    ok "the manual page renders cleanly"
else
    fail "man: $warnings"
fi
for section in OPTIONS FILES CONTROLS "DESKTOP SETTINGS" ENVIRONMENT; do
    grep -q "^$section" "$work/man.txt" || fail "the manual page has no $section section"
done
if warnings=$(MANWIDTH=80 man --warnings -l "$share/man/man6/tublo-level.6.gz" 2>&1 >"$work/man-level.txt") &&
    [ -z "$warnings" ]; then
    ok "the level tool's manual page renders cleanly"
else
    fail "man tublo-level: $warnings"
fi
for word in check render new play --quick --level --width; do
    grep -q -- "$word" "$work/man-level.txt" || fail "tublo-level's manual page does not mention $word"
done
for option in --data --levels --level --window --fullscreen --scale --no-autopause --print-settings --version --help \
    XDG_CONFIG_HOME XDG_DATA_HOME tublo-desktop.ini scaling musicvolume effectsvolume autopause key_ pad_; do
    grep -q -- "$option" "$work/man.txt" || fail "the manual page does not mention $option"
done

# ---- Icons: the size their folder says, with transparency, and each a crisp scaling of the
# 32x32 picture (sampled down to 32x32 it is that picture; sampled up it is itself).
icons=$share/icons/hicolor
for size in 16 32 64 128 256; do
    icon=$icons/${size}x${size}/apps/$id.png
    got=$(identify -format '%wx%h %[channels]' "$icon" 2>/dev/null)
    case $got in "${size}x${size} srgba"*) ;; *) fail "$icon is '$got', not ${size}x${size} with alpha" ;; esac
done
for size in 64 128 256; do
    icon=$icons/${size}x${size}/apps/$id.png
    convert "$icon" -sample 32x32 "$work/down.png"
    convert "$icons/32x32/apps/$id.png" -sample "${size}x${size}" "$work/up.png"
    down=$(compare -metric AE "$work/down.png" "$icons/32x32/apps/$id.png" null: 2>&1)
    up=$(compare -metric AE "$work/up.png" "$icon" null: 2>&1)
    [ "$down" = "0" ] && [ "$up" = "0" ] || fail "the ${size}x${size} icon is not the 32x32 one scaled by whole pixels ($down, $up)"
done

# ---- The Debian package: its program is stripped, and it depends on what the game loads.
if [ "$mode" = "--deb" ]; then
    for program in tublo tublo-level; do
        readelf -S "$prefix/$bindir/$program" | grep -q '\.symtab' && fail "the packaged $program is not stripped"
    done
    depends=$(dpkg-deb -f "$package" Depends)
    for want in 'libsdl2-2.0-0' 'libsndfile1' 'libfluidsynth3' 'timgm6mb-soundfont | fluid-soundfont-gm'; do
        [[ ", $depends" == *", $want"* ]] || fail "the package does not depend on $want: $depends"
    done
    ok "the package depends on: $depends"
fi

# ---- The installed game started from /, first with empty player's folders (the shipped
# tublo.ini: 32 bits per pixel), then with a player's tublo.ini asking for 16, which must
# win: each title frame is the golden one of its depth.
# Its window's class is the desktop entry's StartupWMClass, so the desktop matches the two.
wm_class=$(sed -n 's/^StartupWMClass=//p' "$share/applications/$id.desktop")
[ "$wm_class" = "$id" ] || fail "the desktop entry's StartupWMClass is '$wm_class', not $id"
start_installed() {  # PLAYER_HOME GOLDEN WHAT
    if env -u SDL_VIDEO_X11_WMCLASS -u SDL_VIDEO_WAYLAND_WMCLASS HOME="$1" XDG_CONFIG_HOME= XDG_DATA_HOME= \
        "$smoke" --installed --golden "$2" --close-tool "$close_tool" --wm-class "$id" \
        "$prefix/$bindir/tublo" - "$work/smoke"; then
        ok "$3"
    else
        local code=$?
        [ "$code" -eq 77 ] && exit 77
        fail "$3: no"
    fi
}
mkdir -p "$work/home" "$work/player/.config/tublo"
grep -q '^pixeldepth = 32$' "$share/tublo/tublo.ini" || fail "the shipped tublo.ini no longer says pixeldepth = 32"
sed 's/^pixeldepth = 32$/pixeldepth = 16/' "$share/tublo/tublo.ini" >"$work/player/.config/tublo/tublo.ini"
start_installed "$work/home" "$golden/title-32.png" \
    "the installed game started from / showed its title and closed with exit code 0"
start_installed "$work/player" "$golden/title-16.png" "the player's ~/.config/tublo/tublo.ini wins over the shipped one"

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "PASS"
