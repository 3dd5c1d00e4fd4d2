#!/usr/bin/env bash
# Renders corvane.svg to the PNG sizes of the hicolor theme (committed, so that
# building needs no SVG renderer). Needs rsvg-convert (Debian librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")"
for taille in 16 22 24 32 48 64 128 256; do
  mkdir -p "icones/${taille}x${taille}"
  rsvg-convert -w "$taille" -h "$taille" corvane.svg -o "icones/${taille}x${taille}/corvane.png"
done
