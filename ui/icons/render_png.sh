#!/usr/bin/env bash
# Renders the icon's larger and in-between PNG sizes from its SVG source
# (rsvg-convert, Debian librsvg2-bin): the sizes Windows takes at 125-200 %
# scaling and in Explorer. 16, 32 and 48 px are the icon's first images and
# stay as they are: they are not rendered again.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
for size in 20 24 40 64 256; do
    rsvg-convert --width "$size" --height "$size" --format png orvel_config.svg --output "orvel_config_${size}.png"
done
