#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Vok needs, when missing
# (the real-window test needs a private X server, a window manager and the X test extension).
# "scripts/setup.sh window-tools" adds what driving the real window by hand needs: key and mouse
# input from the shell and screen pictures.
set -euo pipefail

packages=(
    build-essential g++ cmake ninja-build pkg-config git diffutils
    clang libclang-rt-14-dev
    qt6-base-dev qt6-base-dev-tools libgl-dev
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    clang-format
    dpkg-dev file man-db groff-base appstream desktop-file-utils
    python3 python3-jsonschema zsh fish
    fonts-dejavu-core fonts-dejavu-extra
    adwaita-icon-theme
    xvfb openbox libxtst-dev
)
if [ "${1:-}" = window-tools ]; then
    packages+=(xdotool x11-utils imagemagick)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
fi
echo "setup: installing ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
