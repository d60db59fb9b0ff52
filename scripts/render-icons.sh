#!/usr/bin/env bash
# Renders the program's scalable icon to the PNG sizes of the hicolor theme.
# The PNGs are committed; run this after changing the SVG (needs rsvg-convert
# from librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/../data/icons/hicolor"
svg=scalable/apps/org.quillet.Quillet.svg
for size in 16 22 24 32 48 64 128 256 512; do
  mkdir -p "${size}x${size}/apps"
  rsvg-convert -w "$size" -h "$size" "$svg" -o "${size}x${size}/apps/org.quillet.Quillet.png"
done
