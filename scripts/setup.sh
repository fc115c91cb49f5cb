#!/usr/bin/env bash
# Installs every Debian package the game, its tests and its tools need.
# Safe to run again: it installs only what is missing.
set -euo pipefail

PACKAGES=(
  cmake pkg-config g++ make
  libsdl1.2-compat-dev libglew-dev libgl1-mesa-dev libglu1-mesa-dev libfreetype-dev
  libopenal-dev libalut-dev liblua5.1-0-dev librapidxml-dev libsoil-dev
  libboost-filesystem-dev libboost-system-dev zlib1g-dev libx11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-apps x11-utils imagemagick sox fonts-dejavu-core
  libgl1-mesa-dri mesa-utils libopenal1 lua5.1 python3
  clang libclang-rt-14-dev
  dpkg-dev lintian libpng-dev
)

missing=()
for package in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

echo "Installing: ${missing[*]}"
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
