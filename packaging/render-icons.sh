#!/usr/bin/env bash
# Renders the PNG icon sizes from mp3-kalvorin.svg, and the raw pixels of the
# window's own icon; run it after editing the SVG and commit what it makes
# with it (the build then needs no image tools).
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 32 48 128; do
  echo "rendering mp3-kalvorin-$size.png"
  convert -density 288 -background none mp3-kalvorin.svg -resize "${size}x${size}" \
    -depth 8 -strip "mp3-kalvorin-$size.png"
done
# The window's icon: 48 x 48 pixels of red, green, blue and alpha, one byte
# each, which the build turns into a C array (app/CMakeLists.txt).
echo "writing mp3-kalvorin-48.rgba"
convert mp3-kalvorin-48.png -depth 8 rgba:mp3-kalvorin-48.rgba
