#!/usr/bin/env bash
# Installs the Debian packages Tublo needs to build, play and test, skipping those already
# present; with arguments, those packages instead. A package of another architecture is
# named as NAME:ARCH (wine32:i386), and that architecture is added to dpkg first. Needs root
# (or sudo) only when something is missing.
set -euo pipefail

default_packages=(
  build-essential cmake pkg-config
  libsdl2-dev libfluidsynth-dev libsndfile1-dev libpng-dev
  libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
  timgm6mb-soundfont
  xvfb xauth x11-utils xdotool imagemagick openbox
  desktop-file-utils appstream man-db
)
packages=("${default_packages[@]}")
[ $# -gt 0 ] && packages=("$@")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
# A package of a foreign architecture is only offered once dpkg knows the architecture.
for p in "${missing[@]}"; do
  arch=${p##*:}
  [ "$arch" = "$p" ] && continue
  if [ "$arch" != "$(dpkg --print-architecture)" ] && ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
    "${as_root[@]}" dpkg --add-architecture "$arch"
  fi
done
"${as_root[@]}" apt-get -o DPkg::Lock::Timeout=900 update -q
"${as_root[@]}" apt-get -o DPkg::Lock::Timeout=900 install -y -q --no-install-recommends "${missing[@]}"
