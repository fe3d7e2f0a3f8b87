#!/usr/bin/env bash
# Writes docs/window.png: the real window at rest, as the README shows it,
# taken under a private Xvfb. Usage: scripts/screenshot.sh [path/to/mp3-kalvorin]
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -gt 0 ]; then
    bin=$1
else
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build -j "$(nproc)" --target main
    bin=build/mp3-kalvorin
fi

# shellcheck source-path=SCRIPTDIR source=xvfb.sh
source scripts/xvfb.sh
start_xvfb
home=$(mktemp -d)
HOME=$home "$bin" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; kill "$XVFB_PID" 2>/dev/null || true; rm -rf "$home"' EXIT

win=""
for _ in $(seq 100); do
    win=$(timeout 5 xdotool search --onlyvisible --name '^mp3 Kalvorin$' 2>/dev/null | head -n 1 || true)
    [ -n "$win" ] && break
    sleep 0.1
done
[ -n "$win" ] || { echo "the window did not appear" >&2; exit 1; }
# Drawn once the target field is white; before that the content is undefined.
for _ in $(seq 100); do
    timeout 5 import -window "$win" -crop 1x1+392+35 +repage txt:- 2>/dev/null \
        | grep -q '(65535,65535,65535)' && break
    sleep 0.1
done

mkdir -p docs
import -window "$win" docs/window.png
echo "wrote docs/window.png ($(identify -format '%wx%h' docs/window.png))"
