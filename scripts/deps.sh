#!/usr/bin/env bash
# Installs the Debian packages Nookwell needs to build, run and test,
# only those that are missing. Uses sudo when not root.
set -euo pipefail

packages=(
    # Building
    build-essential cmake ninja-build pkg-config
    # core: Qt Core, Gui and Widgets (Gui's CMake files need OpenGL's),
    # SQLite and libsodium
    qt6-base-dev libqt6opengl6-dev libsqlite3-dev libsodium-dev
    # shell and controls: SVG artwork; shell: Network for the single instance
    qt6-svg-dev
    # A household's server: the client library, and the server itself for
    # the tests that run against one (and for scripts/server)
    libpq-dev postgresql postgresql-client
    # Tests: the real program on a virtual screen with a window manager and
    # a tray, its controls found on the accessibility bus and driven by
    # xdotool, inspected with sqlite3, xprop and xwininfo, photographed by
    # ImageMagick
    xvfb xauth xdotool x11-utils openbox trayer sqlite3 imagemagick fonts-dejavu-core
    dbus-daemon dbus-x11 at-spi2-core python3-gi gir1.2-atspi-2.0 libqt6dbus6
    # Calendars (iCalendar) and other diaries' journals (YAML)
    libical-dev libyaml-cpp-dev
    # Tests: reading exported and printed PDFs back
    poppler-utils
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
