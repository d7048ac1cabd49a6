#!/bin/sh
# Renders the PNG icons from the one piece of artwork, icons/davlo-stopwatch.svg. Run after changing it;
# the PNGs are committed so that a build needs no SVG renderer. Needs rsvg-convert (librsvg2-bin).
set -eu
cd "$(dirname "$0")/icons"
for size in 16 32 48 256; do
    rsvg-convert -w "$size" -h "$size" davlo-stopwatch.svg -o "$size.png"
done
