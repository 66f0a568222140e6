#!/usr/bin/env bash
# Renders the icon's PNG sizes from workshop.svg (needs rsvg-convert from librsvg2-bin). The PNGs
# are committed; run this after changing the drawing.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 22 24 32 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" workshop.svg -o "workshop-$size.png"
done
