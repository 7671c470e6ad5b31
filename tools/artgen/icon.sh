#!/usr/bin/env bash
# Draws the desktop icon from the product face of the About window
# (assets/about_product.png): the unit's output level meter, enlarged pixel
# for pixel onto a rounded plate of the same dark metal. Writes the sizes the
# desktop menus ask for into packaging/icons/hicolor/ (or the folder given as
# the first argument). Like the rest of the artwork the outputs are committed;
# the build never runs this script.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${1:-$root/packaging/icons/hicolor}
if command -v magick >/dev/null 2>&1; then IM=(magick); else IM=(convert); fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

ACCENT='#3ea6ff'
S=256

# The output meter of the product face: 8 columns of 6 lamps, 56 x 36 pixels.
"${IM[@]}" "$root/assets/about_product.png" -crop 58x38+266+21 +repage \
  -filter point -resize 300% "$work/meter.png"

# Plate: a vertical metal gradient with seeded brushing, rounded, with a light
# top edge, a dark rim and the accent line under the meter.
"${IM[@]}" -size ${S}x${S} gradient:'#4a5058'-'#1a1d21' \
  \( -size ${S}x${S} xc:gray50 -seed 47 -attenuate 1.0 +noise Gaussian -colorspace gray \
     -virtual-pixel tile -motion-blur 0x40+0 -auto-level +level 45%,55% \) \
  -compose overlay -composite "$work/metal.png"
"${IM[@]}" -size ${S}x${S} xc:black -fill white -draw "roundrectangle 8,8 247,247 36,36" \
  "$work/mask.png"
"${IM[@]}" "$work/metal.png" "$work/mask.png" -alpha off -compose CopyOpacity -composite \
  -fill none -stroke '#0b0c0e' -strokewidth 3 -draw "roundrectangle 9.5,9.5 246.5,246.5 35,35" \
  -stroke '#8a929c' -strokewidth 2 -draw "line 44,12 212,12" \
  -stroke none -fill '#0c0e11' -draw "roundrectangle 32,58 224,194 10,10" \
  "$work/meter.png" -gravity center -geometry +0-2 -compose over -composite \
  -gravity northwest -fill "$ACCENT" -draw "rectangle 44,212 212,215" \
  "$work/icon.png"

for size in 256 128 64 48 32; do
  mkdir -p "$out/${size}x${size}/apps"
  "${IM[@]}" "$work/icon.png" -filter Lanczos -resize ${size}x${size} -strip \
    -define png:exclude-chunk=date,time,tIME "PNG32:$out/${size}x${size}/apps/tiro47-editor.png"
done
