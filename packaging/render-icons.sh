#!/usr/bin/env bash
# Renders the PNG icon sizes from mp3-kalvorin.svg; run it after editing the
# SVG and commit the PNGs with it (the build then needs no image tools).
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 32 48 128; do
  echo "rendering mp3-kalvorin-$size.png"
  convert -density 288 -background none mp3-kalvorin.svg -resize "${size}x${size}" \
    -depth 8 -strip "mp3-kalvorin-$size.png"
done
