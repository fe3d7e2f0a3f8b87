#!/usr/bin/env bash
# Renders the Windows icon mp3-kalvorin.ico from ../mp3-kalvorin.svg, in the
# sizes Explorer, the task bar and a window's title bar ask for; run it after
# editing the SVG and commit the .ico with it (the build needs no image tools).
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
renders=()
for size in 16 24 32 48 64 256; do
  convert -density 576 -background none ../mp3-kalvorin.svg -resize "${size}x${size}" \
    -depth 8 -strip "$work/$size.png"
  renders+=("$work/$size.png")
done
convert "${renders[@]}" mp3-kalvorin.ico
identify mp3-kalvorin.ico
