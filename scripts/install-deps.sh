#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test, play and capture the show.
# Safe to run again: apt-get only installs what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libglew-dev libgl-dev libgl1-mesa-dri libegl-mesa0 mesa-utils
  libpng-dev libjpeg-dev zlib1g-dev nettle-dev
  libmpg123-dev libmp3lame-dev
  libgtk-3-dev libwayland-dev
  xvfb xauth xdotool x11-utils xfonts-base
  ffmpeg
  weston lintian desktop-file-utils appstream dpkg-dev file
  parallel rsync openssh-client openssh-server
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "All packages present."
  exit 0
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
