#!/usr/bin/env bash
# Renders the hand-written SVG pictures to the PNG files the program embeds
# (Qt reads PNG without its SVG module). Needs ImageMagick with librsvg.
set -euo pipefail
cd "$(dirname "$0")/images"
for f in *.svg; do
  convert -background none "$f" "${f%.svg}.png"
done
