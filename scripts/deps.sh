#!/usr/bin/env bash
# Installs the Debian packages Nookwell needs to build, run and test,
# only those that are missing. Uses sudo when not root.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev libqt6opengl6-dev libqt6sql6-sqlite qt6-multimedia-dev
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good
    qt6-svg-dev qt6-charts-dev qt6-tools-dev qt6-l10n-tools
    libsodium-dev libsqlite3-dev sqlite3
    xvfb xauth xdotool trayer openbox imagemagick sox pulseaudio
    fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "Please install as root: ${missing[*]}" >&2; exit 1; }
    sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
