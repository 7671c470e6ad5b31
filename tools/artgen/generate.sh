#!/usr/bin/env bash
# Draws every picture of the editor from nothing but ImageMagick primitives
# and writes them into assets/ (or the folder given as the first argument).
#
# The outputs are committed; the build never runs this script. Re-running it
# on the same ImageMagick and fonts gives byte-identical files: every noise
# source is seeded and the date/time chunks that would make files differ are
# left out.
#
# Look: a dark anodised rack unit: brushed metal, soft vertical light, thin
# highlight lines and one restrained accent (cool blue), amber only for
# warnings.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${1:-$root/assets}
mkdir -p "$out"

if command -v magick >/dev/null 2>&1; then IM=(magick); else IM=(convert); fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Same typeface as the forms: Tahoma of fonts-wine, else DejaVu Sans.
find_font() {
  local file=$1 family=$2 path
  for path in "/usr/share/wine/fonts/$file" "/usr/share/fonts/truetype/wine/$file"; do
    [ -f "$path" ] && { echo "$path"; return; }
  done
  path=$(fc-list 2>/dev/null | grep -i "/$file:" | head -n1 | cut -d: -f1 || true)
  [ -n "$path" ] && { echo "$path"; return; }
  path=$(fc-match -f '%{file}' "$family" 2>/dev/null || true)
  [ -n "$path" ] && [ -f "$path" ] && { echo "$path"; return; }
  echo "DejaVu-Sans"
}
FONT=$(find_font tahoma.ttf "DejaVu Sans")
FONT_BOLD=$(find_font tahomabd.ttf "DejaVu Sans:bold")
# Wine's Tahoma Bold carries regular-weight outlines and relies on the
# renderer to embolden them, so bold text is given a thin stroke of its own
# colour; a real bold face (the fallback) needs none.
case $FONT_BOLD in
  */tahomabd.ttf) EMBOLDEN=0.9 ;;
  *) EMBOLDEN=0 ;;
esac
# Settings for bold text in colour $1 at size $2; reset with -stroke none.
bold() { BOLD=(-font "$FONT_BOLD" -pointsize "$2" -fill "$1" -stroke "$1" -strokewidth "$EMBOLDEN"); }

# Palette.
ACCENT='#3ea6ff'       # cool blue: lit LEDs, thin accent lines
ACCENT_DEEP='#1b5e96'
AMBER='#f2a531'
TEXT='#eef2f6'
TEXT_DIM='#98a1ab'

save_png() { "${IM[@]}" "$1" -strip -define png:exclude-chunk=date,time,tIME "PNG32:$2"; }
save_jpg() {
  "${IM[@]}" "$1" -strip -background black -flatten -sampling-factor 2x2 \
    -interlace none -quality 92 "JPG:$2"
}

# Brushed metal: seeded noise smeared horizontally, laid softly over a
# vertical gradient from $3 (top) to $4 (bottom).
metal() {
  local w=$1 h=$2 top=$3 bottom=$4 seed=$5 dst=$6
  "${IM[@]}" -size "${w}x${h}" xc:gray50 -seed "$seed" -attenuate 1.0 +noise Gaussian \
    -colorspace gray -virtual-pixel tile -motion-blur 0x60+0 -auto-level +level 43%,57% \
    "$work/tex.miff"
  "${IM[@]}" -size "${w}x${h}" "gradient:${top}-${bottom}" "$work/tex.miff" \
    -compose overlay -composite "$dst"
}

# A slotted rack-ear hole with a pan-head screw in it, centred on x,y;
# appended to the drawing arguments in ARGS.
screw() {
  local x=$1 y=$2
  ARGS+=(-fill '#07080a' -stroke '#3b4047' -strokewidth 1
    -draw "roundrectangle $((x - 5)),$((y - 8)) $((x + 5)),$((y + 8)) 4,4"
    -fill '#5a6068' -stroke '#101215' -draw "circle $x,$y $((x + 4)),$y"
    -fill '#858c95' -stroke none -draw "circle $((x - 1)),$((y - 1)) $((x + 1)),$((y - 1))"
    -stroke '#1b1d21' -draw "line $((x - 3)),$((y + 1)) $((x + 3)),$((y - 1))" -stroke none)
}

# ---------------------------------------------------------------- main window
# Top bar, left part (imLeftUp): spans the window; the right end lies under
# imRightUp. Stretched vertically when the window grows.
metal 1206 86 '#434951' '#1c1f24' 11 "$work/top_left.miff"
"${IM[@]}" "$work/top_left.miff" \
  -fill '#737b85' -draw 'line 0,0 1205,0' \
  -fill '#50565e' -draw 'line 0,1 1205,1' \
  -fill "$ACCENT" -draw 'fill-opacity 0.55 line 0,83 1205,83' \
  -fill '#0d0f12' -draw 'line 0,84 1205,85' \
  "$work/top_left.png"
save_jpg "$work/top_left.png" "$out/main_top_left.jpg"

# Top bar, right end (imRightUp): the same surface ending in a rack ear.
metal 154 86 '#434951' '#1c1f24' 12 "$work/top_right.miff"
metal 30 86 '#4b515a' '#23262b' 13 "$work/ear.miff"
ARGS=(); screw 139 22; screw 139 63
"${IM[@]}" "$work/top_right.miff" "$work/ear.miff" -geometry +124+0 -composite \
  -fill '#737b85' -draw 'line 0,0 153,0' \
  -fill '#50565e' -draw 'line 0,1 153,1' \
  -fill "$ACCENT" -draw 'fill-opacity 0.55 line 0,83 122,83' \
  -fill '#0d0f12' -draw 'line 0,84 153,85' \
  -fill '#0b0c0e' -draw 'line 123,0 123,85' \
  -fill '#5d646d' -draw 'line 124,2 124,83' \
  "${ARGS[@]}" "$work/top_right.png"
save_jpg "$work/top_right.png" "$out/main_top_right.jpg"

# Lower backgrounds (imLeftDown, imRightDown): bottom-anchored plates behind
# the diagram; only the margins around the diagram's group box show.
metal 1246 714 '#30343a' '#17191d' 21 "$work/bottom_left.miff"
"${IM[@]}" "$work/bottom_left.miff" \
  -fill '#5a616a' -draw 'line 0,0 1245,0' \
  -fill '#08090b' -draw 'line 0,713 1245,713' \
  "$work/bottom_left.png"
save_jpg "$work/bottom_left.png" "$out/main_bottom_left.jpg"

metal 326 732 '#30343a' '#17191d' 22 "$work/bottom_right.miff"
"${IM[@]}" "$work/bottom_right.miff" \
  -fill '#5a616a' -draw 'line 0,0 325,0' \
  -fill '#08090b' -draw 'line 0,731 325,731' \
  -fill '#0b0c0e' -draw 'line 311,0 311,731' \
  -fill '#4a5058' -draw 'line 312,0 312,731' \
  "$work/bottom_right.png"
save_jpg "$work/bottom_right.png" "$out/main_bottom_right.jpg"

# ------------------------------------------------------------ link button faces
# rzbMenuLink: the button draws its caption ("OnLine"/"OffLine") over the face;
# the face carries the status LED at the left: dark when up, lit when down.
FACE_W=120
FACE_H=30

# Rounded face filled with a vertical gradient, with a dark rim.
face() {
  local top=$1 bottom=$2 rim=$3 dst=$4
  "${IM[@]}" -size "${FACE_W}x${FACE_H}" "gradient:${top}-${bottom}" \
    \( -size "${FACE_W}x${FACE_H}" xc:black -fill white \
       -draw "roundrectangle 0,0 $((FACE_W - 1)),$((FACE_H - 1)) 5,5" \) \
    -alpha off -compose CopyOpacity -composite \
    -fill none -stroke "$rim" -strokewidth 1 \
    -draw "roundrectangle 0.5,0.5 $((FACE_W - 1)).5,$((FACE_H - 1)).5 5,5" "$dst"
}

face '#4d535c' '#2a2e34' '#0c0d10' "$work/face_up.miff"
"${IM[@]}" "$work/face_up.miff" \
  -stroke '#7d858f' -draw "line 5,1 $((FACE_W - 6)),1" \
  -stroke '#1d2025' -draw "line 5,$((FACE_H - 2)) $((FACE_W - 6)),$((FACE_H - 2))" \
  -stroke '#0e1013' -fill '#202830' -draw 'circle 15,15 19,15' \
  -stroke none -fill '#3a4652' -draw 'circle 14,14 15,14' \
  "$work/link_up.png"
save_png "$work/link_up.png" "$out/link_up.png"

face '#1a1d21' '#2b3036' '#07080a' "$work/face_down.miff"
"${IM[@]}" -size "${FACE_W}x${FACE_H}" xc:none -fill "$ACCENT" -draw 'circle 15,15 22,15' \
  -blur 0x4 "$work/glow.miff"
"${IM[@]}" "$work/face_down.miff" \
  -stroke '#08090b' -draw "line 5,1 $((FACE_W - 6)),1" \
  -stroke '#111316' -draw "line 5,2 $((FACE_W - 6)),2" \
  -stroke '#3c424a' -draw "line 5,$((FACE_H - 2)) $((FACE_W - 6)),$((FACE_H - 2))" \
  \( "$work/glow.miff" -channel A -evaluate multiply 0.8 +channel \) -compose over -composite \
  -stroke "$ACCENT_DEEP" -fill "$ACCENT" -draw 'circle 15,15 19,15' \
  -stroke none -fill '#d6ecff' -draw 'circle 14,14 15.5,14' \
  "$work/link_down.png"
save_png "$work/link_down.png" "$out/link_down.png"

face '#30343a' '#26292e' '#1a1c1f' "$work/face_disabled.miff"
"${IM[@]}" "$work/face_disabled.miff" \
  -stroke '#3e434a' -draw "line 5,1 $((FACE_W - 6)),1" \
  -stroke '#1e2125' -fill '#2c3036' -draw 'circle 15,15 19,15' \
  "$work/link_disabled.png"
save_png "$work/link_disabled.png" "$out/link_disabled.png"

# The same faces without the LED, for plain bitmap buttons of the top bar
# (bStore, bRecall) and any later button that needs no status light.
"${IM[@]}" "$work/face_up.miff" \
  -stroke '#7d858f' -draw "line 5,1 $((FACE_W - 6)),1" \
  -stroke '#1d2025' -draw "line 5,$((FACE_H - 2)) $((FACE_W - 6)),$((FACE_H - 2))" \
  "$work/button_up.png"
save_png "$work/button_up.png" "$out/button_up.png"
"${IM[@]}" "$work/face_down.miff" \
  -stroke '#08090b' -draw "line 5,1 $((FACE_W - 6)),1" \
  -stroke '#111316' -draw "line 5,2 $((FACE_W - 6)),2" \
  -stroke '#3c424a' -draw "line 5,$((FACE_H - 2)) $((FACE_W - 6)),$((FACE_H - 2))" \
  -stroke "$ACCENT" -draw "stroke-opacity 0.6 line 12,$((FACE_H - 4)) $((FACE_W - 13)),$((FACE_H - 4))" \
  "$work/button_down.png"
save_png "$work/button_down.png" "$out/button_down.png"
"${IM[@]}" "$work/face_disabled.miff" \
  -stroke '#3e434a' -draw "line 5,1 $((FACE_W - 6)),1" \
  "$work/button_disabled.png"
save_png "$work/button_disabled.png" "$out/button_disabled.png"

# ---------------------------------------------------------------- dialog icons
# The pictures of the message window (fmInformation) and of the factory-default
# confirmation (fmFactory): 64 x 64 with a transparent surround and a soft
# shadow, so they sit well on a dark or a light dialog.
ICON=64

"${IM[@]}" -size "${ICON}x${ICON}" xc:none -fill 'rgba(0,0,0,0.55)' -draw 'circle 32,34 32,61' \
  -blur 0x2.5 "$work/disc_shadow.miff"
"${IM[@]}" -size "${ICON}x${ICON}" radial-gradient:'#6cc1ff-#123f66' -roll -10-12 \
  \( -size "${ICON}x${ICON}" xc:black -fill white -draw 'circle 32,32 32,6' \) \
  -alpha off -compose CopyOpacity -composite "$work/disc.miff"
"${IM[@]}" "$work/disc_shadow.miff" "$work/disc.miff" -compose over -composite \
  -fill none -stroke 'rgba(190,228,255,0.7)' -strokewidth 1.5 -draw 'circle 32,32 32,7' \
  -stroke none -fill "$TEXT" -draw 'circle 32,19 32,14.5' \
  -draw 'roundrectangle 28,27 36,49 2,2' \
  "$work/info.png"
save_png "$work/info.png" "$out/info.png"

"${IM[@]}" -size "${ICON}x${ICON}" xc:none -fill 'rgba(0,0,0,0.55)' -stroke 'rgba(0,0,0,0.55)' \
  -strokewidth 8 -draw 'stroke-linejoin round polygon 32,10 57,55 7,55' -blur 0x2.5 \
  -roll +0+2 "$work/tri_shadow.miff"
"${IM[@]}" -size "${ICON}x${ICON}" gradient:'#ffd27a-#d9810f' \
  \( -size "${ICON}x${ICON}" xc:black -fill white -stroke white -strokewidth 7 \
     -draw 'stroke-linejoin round polygon 32,9 56,53 8,53' \) \
  -alpha off -compose CopyOpacity -composite "$work/tri.miff"
"${IM[@]}" "$work/tri_shadow.miff" "$work/tri.miff" -compose over -composite \
  -fill none -stroke 'rgba(255,240,200,0.65)' -strokewidth 1 \
  -draw 'stroke-linejoin round polygon 32,8 57,54 7,54' \
  -stroke none -fill '#2b1d06' -draw 'roundrectangle 29,22 35,42 3,3' \
  -draw 'circle 32,49 32,45.5' \
  "$work/factory.png"
save_png "$work/factory.png" "$out/factory.png"

# ------------------------------------------------------------- the rack unit
# A two-unit front panel, used as the about box's product picture (Image1)
# and on the splash.
RACK_W=440
RACK_H=80

metal $RACK_W $RACK_H '#4a5058' '#1f2226' 31 "$work/rack_body.miff"
metal 22 $RACK_H '#535a63' '#262a2f' 32 "$work/rack_ear.miff"

bold "$TEXT" 17
ARGS=()
screw 11 17; screw 11 63; screw $((RACK_W - 12)) 17; screw $((RACK_W - 12)) 63
# Level meters: eight inputs, eight outputs, six LEDs each (bottom up:
# four green, amber, red); a fixed frozen moment of programme material.
led_levels=(4 5 3 6 2 4 0 1 5 4 4 3 5 2 0 0)
for ((i = 0; i < 16; i++)); do
  if ((i < 8)); then x=$((200 + 7 * i)); else x=$((212 + 7 * i)); fi
  for ((k = 0; k < 6; k++)); do
    y=$((53 - 6 * k))
    if ((k < 4)); then on='#3fd07a' off='#163222'
    elif ((k == 4)); then on="$AMBER" off='#3a2a10'
    else on='#ef4b3c' off='#3a1512'; fi
    if ((k < led_levels[i])); then c=$on; else c=$off; fi
    ARGS+=(-fill "$c" -draw "rectangle $x,$y $((x + 4)),$((y + 3))")
  done
done

"${IM[@]}" "$work/rack_body.miff" \
  "$work/rack_ear.miff" -geometry +0+0 -composite \
  "$work/rack_ear.miff" -geometry +$((RACK_W - 22))+0 -composite \
  -fill '#7a828c' -draw "line 0,0 $((RACK_W - 1)),0" \
  -fill '#08090b' -draw "line 0,$((RACK_H - 1)) $((RACK_W - 1)),$((RACK_H - 1))" \
  -fill '#0b0c0e' -draw "line 22,1 22,$((RACK_H - 2))" \
  -draw "line $((RACK_W - 23)),1 $((RACK_W - 23)),$((RACK_H - 2))" \
  -fill '#5f666f' -draw "line 23,1 23,$((RACK_H - 2))" \
  -draw "line $((RACK_W - 22)),1 $((RACK_W - 22)),$((RACK_H - 2))" \
  -fill '#14171a' -stroke "$ACCENT" -strokewidth 1.5 -draw 'circle 44,36 44,27' \
  -stroke none -fill "$ACCENT" -draw 'circle 44,36 44,33.5' \
  -fill '#0a0b0d' -stroke '#5b626b' -strokewidth 1 -draw 'rectangle 64,20 184,56' \
  -stroke none -fill '#041320' -draw 'rectangle 65,21 183,55' \
  -fill 'rgba(110,190,255,0.10)' -draw 'rectangle 65,21 183,30' \
  -font "$FONT" -pointsize 11 -fill '#6cc4ff' \
  -annotate +71+35 'F01  Default' -annotate +71+50 'ID 1   48 kHz' \
  -font "$FONT" -pointsize 8 -fill "$TEXT_DIM" \
  -annotate +33+60 'POWER' -annotate +222+68 'IN' -annotate +286+68 'OUT' \
  "${ARGS[@]}" \
  -fill '#08090b' -stroke '#4b525a' -draw 'roundrectangle 330,55 348,63 2,2' \
  -stroke none -fill '#2c3137' -draw 'rectangle 334,58 344,60' \
  "${BOLD[@]}" -annotate +330+35 'Tiro47' -stroke none \
  -font "$FONT" -pointsize 8 -fill "$TEXT_DIM" -annotate +331+47 'DSP PROCESSOR' \
  "$work/rack_flat.miff"
# Round the outer corners so the panel can lie on any background.
"${IM[@]}" "$work/rack_flat.miff" \
  \( -size "${RACK_W}x${RACK_H}" xc:black -fill white \
     -draw "roundrectangle 0,0 $((RACK_W - 1)),$((RACK_H - 1)) 3,3" \) \
  -alpha off -compose CopyOpacity -composite "$work/rack.png"
save_png "$work/rack.png" "$out/about_product.png"

# A one-pixel accent line that fades out at both ends.
fade_line() {
  local w=$1 dst=$2 half=$(($1 / 2))
  "${IM[@]}" -size "${half}x1" -define gradient:direction=east \
    'gradient:rgba(62,166,255,0)-rgba(62,166,255,0.9)' \( +clone -flop \) +append \
    -background none -extent "${w}x1" "$dst"
}

# Soft light from above: a wide ellipse of light laid over a background.
light_spot() {
  local w=$1 h=$2 dst=$3
  "${IM[@]}" -size "${w}x${h}" xc:none -fill 'rgba(150,190,230,0.10)' \
    -draw "ellipse $((w / 2)),0 $((w * 6 / 10)),$((h * 6 / 10)) 0,360" -blur 0x30 "$dst"
}

# ----------------------------------------------------------------- about box
# imBase, stretched over the client area; Image1 (the rack unit above) sits in
# its upper part, the product name and version labels (light text) below the
# accent line.
ABOUT_W=471
ABOUT_H=274
metal $ABOUT_W $ABOUT_H '#363b42' '#141619' 41 "$work/about_bg.miff"
light_spot $ABOUT_W $ABOUT_H "$work/about_light.miff"
fade_line 431 "$work/about_line.miff"
"${IM[@]}" "$work/about_bg.miff" "$work/about_light.miff" -compose over -composite \
  -fill '#6d747d' -draw "line 0,0 $((ABOUT_W - 1)),0" \
  -fill '#0a0b0d' -draw "line 0,$((ABOUT_H - 1)) $((ABOUT_W - 1)),$((ABOUT_H - 1))" \
  -fill 'rgba(0,0,0,0.45)' -draw "line 20,125 $((ABOUT_W - 21)),125" \
  "$work/about_line.miff" -geometry +20+126 -compose over -composite \
  "$work/about_bg.png"
save_jpg "$work/about_bg.png" "$out/about_background.jpg"

# -------------------------------------------------------------------- splash
# asScreen: the product name and version are part of the picture; the band
# along the bottom edge (from y 284) is left plain for the status line
# ("Loading Program....") that the splash writes itself.
SPLASH_W=520
SPLASH_H=320
bold "$TEXT" 24
metal $SPLASH_W $SPLASH_H '#30353b' '#111316' 51 "$work/splash_bg.miff"
light_spot $SPLASH_W $SPLASH_H "$work/splash_light.miff"
fade_line 440 "$work/splash_line.miff"
"${IM[@]}" -size "${SPLASH_W}x${SPLASH_H}" xc:none -fill 'rgba(0,0,0,0.7)' \
  -draw "roundrectangle 42,44 $((42 + RACK_W)),$((44 + RACK_H + 4)) 4,4" -blur 0x6 \
  "$work/splash_shadow.miff"
"${IM[@]}" "$work/splash_bg.miff" "$work/splash_light.miff" -compose over -composite \
  "$work/splash_shadow.miff" -compose over -composite \
  "$work/rack.png" -geometry +40+36 -compose over -composite \
  "${BOLD[@]}" -gravity north -annotate +0+150 'Tiro47 DSP Processor Editor' -stroke none \
  -font "$FONT" -pointsize 15 -fill "$ACCENT" -annotate +0+190 'V1.03' \
  -gravity northwest "$work/splash_line.miff" -geometry +40+222 -compose over -composite \
  -font "$FONT" -pointsize 11 -fill "$TEXT_DIM" -gravity north \
  -annotate +0+234 '32 BIT DIGITAL DSP PROCESSOR' -gravity northwest \
  -fill '#0c0d10' -draw "rectangle 0,284 $((SPLASH_W - 1)),$((SPLASH_H - 1))" \
  -fill '#2a2e34' -draw "line 0,284 $((SPLASH_W - 1)),284" \
  -fill '#7a828c' -draw "line 0,0 $((SPLASH_W - 1)),0" \
  -fill '#000000' -draw "line 0,$((SPLASH_H - 1)) $((SPLASH_W - 1)),$((SPLASH_H - 1))" \
  "$work/splash.png"
save_jpg "$work/splash.png" "$out/splash.jpg"

# The routing and mixing windows.
source "$here/routing.sh"

# The gain, delay, gate and compressor windows.
source "$here/dynamics.sh"

# The equaliser windows.
source "$here/equalisers.sh"
