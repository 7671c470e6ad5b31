# The gain, delay, gate and compressor windows; sourced by generate.sh, which
# defines the helpers (metal, light_spot, fade_line, save_png, save_jpg) and the palette.
# Plates behind the strips of the gain windows (imBackground: inputs 820 x 450,
# outputs and Dante 624 x 446) and behind the delay windows' black panel and
# field groups (624 x 445).
plate() {
  local w=$1 h=$2 seed=$3 dst=$4
  metal "$w" "$h" '#30343a' '#15171b' "$seed" "$work/plate.miff"
  light_spot "$w" "$h" "$work/plate_light.miff"
  "${IM[@]}" "$work/plate.miff" "$work/plate_light.miff" -compose over -composite \
    -fill '#5a616a' -draw "line 0,0 $((w - 1)),0" \
    -fill '#08090b' -draw "line 0,$((h - 1)) $((w - 1)),$((h - 1))" \
    "$work/plate.png"
  save_jpg "$work/plate.png" "$dst"
}
plate 820 450 61 "$out/gain_in_background.jpg"
plate 624 446 62 "$out/gain_out_background.jpg"
plate 624 445 63 "$out/delay_background.jpg"

# imLevelIn / imLevelOut: the scale behind a level meter (the meter itself,
# 8 x 181, lies at 10,4 on it): a recessed slot and ticks every 6 dB from
# -42 dB at the bottom to -6 dB at the top.
SCALE_W=32
SCALE_H=189
ARGS=(-fill '#07080a' -stroke '#3a3f46' -strokewidth 1 -draw "rectangle 8.5,2.5 19.5,186.5" -stroke "$TEXT_DIM")
for ((i = 0; i <= 6; i++)); do
  y=$((4 + 180 - i * 180 / 6))
  ARGS+=(-draw "line 2,$y 6,$y" -draw "line 21,$y 25,$y")
done
"${IM[@]}" -size "${SCALE_W}x${SCALE_H}" xc:none "${ARGS[@]}" "$work/strip_meter_scale.png"
save_png "$work/strip_meter_scale.png" "$out/strip_meter_scale.png"

# imDelayOut1..: the pointer on a delay line, 30 x 30 over the black panel: a
# blue marker pointing down onto a thin stem.
"${IM[@]}" -size 30x30 xc:none -fill "$ACCENT" -draw 'circle 15,11 23,11' -blur 0x3 "$work/pointer_glow.miff"
"${IM[@]}" "$work/pointer_glow.miff" -channel A -evaluate multiply 0.6 +channel \
  -stroke "$ACCENT_DEEP" -strokewidth 1 -fill "$ACCENT" -draw 'polygon 7,4 23,4 15,18' \
  -stroke none -fill '#d6ecff' -draw 'polygon 11,6 17,6 14,10' \
  -stroke "$ACCENT" -draw 'line 15,18 15,28' \
  "$work/delay_pointer.png"
save_png "$work/delay_pointer.png" "$out/delay_pointer.png"

# imGateBackground, imCompBackground: the client area of the gate and
# compressor windows. The controls' column (group box at 24,75, 174 x 264)
# and the plot (232,56, 377 x 353) lie on slightly darker recessed plates.
DYN_W=624
DYN_H=445
metal $DYN_W $DYN_H '#343940' '#131518' 61 "$work/dyn_bg.miff"
light_spot $DYN_W $DYN_H "$work/dyn_light.miff"
fade_line 584 "$work/dyn_line.miff"
"${IM[@]}" "$work/dyn_bg.miff" "$work/dyn_light.miff" -compose over -composite \
  -fill 'rgba(0,0,0,0.28)' -stroke 'rgba(255,255,255,0.08)' -strokewidth 1 \
  -draw "roundrectangle 16,67 205,346 6,6" \
  -draw "roundrectangle 210,46 617,430 6,6" -stroke none \
  -fill '#6d747d' -draw "line 0,0 $((DYN_W - 1)),0" \
  -fill '#0a0b0d' -draw "line 0,$((DYN_H - 1)) $((DYN_W - 1)),$((DYN_H - 1))" \
  "$work/dyn_line.miff" -geometry +20+30 -compose over -composite \
  "$work/dyn_bg.png"
save_jpg "$work/dyn_bg.png" "$out/dynamics_background.jpg"

# imGateLevel, imCompLevel: the scale behind a level meter, a blue tube
# with short white ticks along both sides and no figures. 18 x 211; the
# windows show its top 197 rows and lay the 8-pixel bars in the tube.
"${IM[@]}" -size 18x211 xc:none \
  -fill "$ACCENT_DEEP" -stroke "$ACCENT" -strokewidth 1 -draw "roundrectangle 4,0 13,210 3,3" -stroke none \
  -fill '#05070a' -draw "rectangle 5,1 12,209" "$work/dyn_meter.miff"
ARGS=()
for y in $(seq 1 12 209); do
  ARGS+=(-draw "line 0,$y 2,$y" -draw "line 15,$y 17,$y")
done
"${IM[@]}" "$work/dyn_meter.miff" -fill "$TEXT" -stroke "$TEXT" -strokewidth 1 "${ARGS[@]}" "$work/dyn_meter.png"
save_png "$work/dyn_meter.png" "$out/dynamics_meter.png"
