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
# The Windows program icon: the 16 to 256 pixel PNGs in one .ico file
# (PNG-compressed entries, as Windows reads them since Vista).
python3 - <<'PY'
import struct
sizes = [16, 24, 32, 48, 64, 128, 256]
images = [open(f"{s}x{s}/apps/org.quillet.Quillet.png", "rb").read() for s in sizes]
out = struct.pack("<HHH", 0, 1, len(images))
offset = 6 + 16 * len(images)
for size, data in zip(sizes, images):
    out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
    offset += len(data)
open("../quillet.ico", "wb").write(out + b"".join(images))
PY
