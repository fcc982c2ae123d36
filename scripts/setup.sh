#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Vok needs, when missing.
# "scripts/setup.sh window-tools" adds what driving the real window needs: a private X server,
# a window manager, key and mouse input and screen pictures.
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
)
if [ "${1:-}" = window-tools ]; then
    packages+=(xvfb xdotool x11-utils imagemagick openbox)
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
