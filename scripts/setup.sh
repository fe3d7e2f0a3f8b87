#!/usr/bin/env bash
# Installs the Debian packages the project needs to build, run and test.
# As root it installs what is missing; otherwise it prints the apt-get line.
set -euo pipefail

packages=(
  build-essential cmake pkg-config dpkg-dev libfltk1.3-dev fluid
  libgtest-dev googletest
  xvfb xauth xdotool x11-xkb-utils x11-apps imagemagick libmagickcore-6.q16-6-extra
  strace exfatprogs exfat-fuse util-linux desktop-file-utils
  lintian appstream libxml2-utils man-db groff-base locales file gzip
  g++-mingw-w64-x86-64 wine64 time
  nsis x11-utils  # the Windows installer; xprop for the window's icon under Wine
  rsync  # for the benchmark only
)
if [ "${1:-}" = "--run-only" ]; then
  packages=(build-essential cmake dpkg-dev libfltk1.3-dev fluid)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "missing packages; install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
