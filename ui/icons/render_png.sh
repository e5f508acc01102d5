#!/usr/bin/env bash
# Renders the icon's PNG sizes from its SVG source (ImageMagick).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
for size in 16 32 48; do
    convert -background none -density $((96 * size / 48)) orvel_config.svg -resize "${size}x${size}" \
        "PNG32:orvel_config_${size}.png"
done
