#!/usr/bin/env bash
# Installs the Debian packages the project needs to build, run and test.
# As root it installs what is missing, with apt's own progress shown;
# otherwise it prints the command to run as root and stops.
set -euo pipefail

why="to build the program and run every test"
packages=(
  build-essential cmake pkg-config dpkg-dev libfltk1.3-dev fluid
  libgtest-dev googletest
  xvfb xauth xdotool x11-xkb-utils x11-apps imagemagick libmagickcore-6.q16-6-extra
  strace exfatprogs exfat-fuse util-linux mount e2fsprogs desktop-file-utils
  lintian appstream libxml2-utils man-db groff-base locales file gzip
  g++-mingw-w64-x86-64 wine64 time
  nsis x11-utils  # the Windows installer; xprop for the window's icon under Wine
  debhelper mmdebstrap  # the Debian source package; the check on a bare Debian
  rsync  # for the benchmark only
)
if [ "${1:-}" = "--run-only" ]; then
  why="to build and start the program"
  packages=(build-essential cmake dpkg-dev libfltk1.3-dev fluid)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

command="apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "Debian packages missing $why: ${missing[*]}" >&2
  echo "install them as root:" >&2
  echo "  su -c '$command'" >&2
  exit 1
fi
echo "== installing the Debian packages $why (${#missing[@]}): ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends "${missing[@]}"
