#!/usr/bin/env bash
# Installs the Debian packages the project needs to build, run and test.
# Does nothing when everything is already there; needs root (or sudo) otherwise.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config make git
  qt6-base-dev qt6-tools-dev libqt6opengl6-dev qt6-svg-dev libgl-dev
  libjsoncpp-dev libcurl4-openssl-dev libudev-dev
  dbus dbus-x11 libx11-dev libxi-dev libpulse-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  xvfb xauth xdotool trayer imagemagick pulseaudio pulseaudio-utils sox
  clang-14 libclang-rt-14-dev clang-format
  desktop-file-utils appstream dpkg-dev
  fonts-dejavu-core fonts-noto-cjk fonts-noto-core
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "install-deps: these Debian packages are missing and I am not root and have no sudo:" >&2
  echo "  ${missing[*]}" >&2
  echo "install-deps: install them with: apt-get install ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
if ! "${sudo[@]}" apt-get update -qq || ! "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"; then
  echo "install-deps: apt-get could not install: ${missing[*]}" >&2
  echo "install-deps: check the network and the package sources, then run 'make test' again" >&2
  exit 1
fi
