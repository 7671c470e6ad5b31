# The pictures of the routing and mixing windows: the matrix, the AUX and EFF
# bus windows, the link selection dialog and the channel-name dialogs.
# Sourced by generate.sh, whose helpers (metal, light_spot, fade_line, face,
# save_png, save_jpg, bold) and palette it uses.

# A window background: brushed metal, light from above, a title band along
# the top edge and thin frames where the window's groups stand.
# window_bg W H SEED DST [x,y,w,h ...]
window_bg() {
  local w=$1 h=$2 seed=$3 dst=$4
  shift 4
  metal "$w" "$h" '#33383f' '#121417' "$seed" "$work/win_bg.miff"
  light_spot "$w" "$h" "$work/win_light.miff"
  ARGS=()
  local r x y rw rh
  for r in "$@"; do
    IFS=, read -r x y rw rh <<<"$r"
    ARGS+=(-fill 'rgba(0,0,0,0.28)' -stroke '#0a0b0d' -strokewidth 1
      -draw "roundrectangle $x,$y $((x + rw - 1)),$((y + rh - 1)) 4,4"
      -stroke 'rgba(150,170,190,0.22)' -fill none
      -draw "line $((x + 4)),$((y + rh)) $((x + rw - 5)),$((y + rh))")
  done
  "${IM[@]}" "$work/win_bg.miff" "$work/win_light.miff" -compose over -composite \
    -fill '#6d747d' -draw "line 0,0 $((w - 1)),0" \
    -fill '#08090b' -draw "line 0,$((h - 1)) $((w - 1)),$((h - 1))" \
    "${ARGS[@]}" -stroke none "$dst"
}

# A small two-state face for toggles and page buttons: up is raised metal,
# down is pressed with a lit accent bar along the bottom; disabled is flat
# (left out with a fourth argument "nodisabled").
small_faces() {
  local w=$1 h=$2 name=$3
  local saved_w=$FACE_W saved_h=$FACE_H
  FACE_W=$w FACE_H=$h
  face '#4d535c' '#2a2e34' '#0c0d10' "$work/sf_up.miff"
  "${IM[@]}" "$work/sf_up.miff" -stroke '#7d858f' -draw "line 4,1 $((w - 5)),1" "$work/sf_up.png"
  save_png "$work/sf_up.png" "$out/${name}_up.png"
  face '#1a1d21' '#2b3036' '#07080a' "$work/sf_down.miff"
  "${IM[@]}" "$work/sf_down.miff" -stroke '#08090b' -draw "line 4,1 $((w - 5)),1" \
    -stroke "$ACCENT" -strokewidth 2 -draw "line 6,$((h - 4)) $((w - 7)),$((h - 4))" "$work/sf_down.png"
  save_png "$work/sf_down.png" "$out/${name}_down.png"
  if [ "${4:-}" != nodisabled ]; then
    face '#30343a' '#26292e' '#1a1c1f' "$work/sf_disabled.miff"
    save_png "$work/sf_disabled.miff" "$out/${name}_disabled.png"
  fi
  FACE_W=$saved_w FACE_H=$saved_h
}

# ------------------------------------------------------------ routing matrix
# imMatrixBackground: four group places of 245 x 273 at Lefts 8, 253, 498,
# 744, Top 65; the page buttons stand on the band at y 375.
window_bg 1000 445 61 "$work/matrix_bg.png" 8,65,245,273 253,65,245,273 498,65,245,273 744,65,245,273
"${IM[@]}" "$work/matrix_bg.png" -fill 'rgba(0,0,0,0.35)' -draw 'roundrectangle 262,366 890,406 6,6' \
  -font "$FONT_BOLD" -pointsize 18 -fill "$TEXT" -annotate +20+36 'MATRIX' \
  -font "$FONT" -pointsize 11 -fill "$TEXT_DIM" -annotate +112+36 'source to output routing and crosspoint level' \
  "$work/matrix_bg2.png"
save_jpg "$work/matrix_bg2.png" "$out/matrix_background.jpg"
# Groups E..P lie over the background: each shows the background's part at a
# group's place, so a page in front hides the groups beneath.
"${IM[@]}" "$work/matrix_bg2.png" -crop 245x273+253+65 +repage "$work/matrix_group.png"
save_jpg "$work/matrix_group.png" "$out/matrix_group.jpg"
small_faces 51 23 matrix_page nodisabled

# ------------------------------------------------------------ EFF and AUX bus
# Toggle faces shared by both bus windows (mute, input selects, on/off, AutoMix
# enables); the meter scale stands beside the level bar.
small_faces 51 23 bus_toggle
window_bg 750 480 62 "$work/eff_bg.png" 32,59,319,327 365,59,354,327
"${IM[@]}" "$work/eff_bg.png" \
  -font "$FONT_BOLD" -pointsize 18 -fill "$TEXT" -annotate +32+38 'EFFECT BUS' \
  "$work/eff_bg2.png"
save_jpg "$work/eff_bg2.png" "$out/eff_background.jpg"
window_bg 614 480 63 "$work/aux_bg.png" 8,59,310,327 322,40,284,420
"${IM[@]}" "$work/aux_bg.png" \
  -font "$FONT_BOLD" -pointsize 18 -fill "$TEXT" -annotate +14+28 'AUX BUS' \
  "$work/aux_bg2.png"
save_jpg "$work/aux_bg2.png" "$out/aux_background.jpg"
# Meter scale, 30 x 205: ticks every 6 dB from -42 (bottom) to -6 (top).
ARGS=()
for ((k = 0; k <= 6; k++)); do
  y=$((200 - k * 32))
  ARGS+=(-stroke "$TEXT_DIM" -draw "line 0,$y 5,$y" -stroke none -annotate +8+$((y + 4)) "$((-42 + 6 * k))")
done
"${IM[@]}" -size 30x205 xc:none -font "$FONT" -pointsize 9 -fill "$TEXT_DIM" "${ARGS[@]}" "$work/meter_scale.png"
save_png "$work/meter_scale.png" "$out/meter_scale.png"

# ------------------------------------------------------------ link selection
# Grid backgrounds, column pictures (one per channel column), the button bar
# and the faces of "Set" and "Exit".
for grid in in:185 out:191; do
  IFS=: read -r g gh <<<"$grid"
  window_bg 650 "$gh" 64 "$work/link_${g}.png"
  save_jpg "$work/link_${g}.png" "$out/link_grid_${g}.jpg"
done
"${IM[@]}" -size 69x152 'gradient:#262a30-#16181b' -fill none -stroke '#0a0b0d' -draw 'rectangle 0,0 68,151' \
  -stroke 'rgba(150,170,190,0.25)' -draw 'line 1,1 67,1' -stroke "$ACCENT_DEEP" -draw 'line 6,22 62,22' \
  "$work/link_column.png"
save_png "$work/link_column.png" "$out/link_column.png"
window_bg 648 55 65 "$work/link_bar.png"
save_jpg "$work/link_bar.png" "$out/link_button_bar.jpg"
small_faces 160 36 link_set nodisabled

# ------------------------------------------------------------ channel names
window_bg 374 473 66 "$work/names_bg.png" 27,19,149,398 190,19,163,398
save_jpg "$work/names_bg.png" "$out/channel_names_background.jpg"
window_bg 240 148 67 "$work/name_bg.png" 18,50,200,40
save_jpg "$work/name_bg.png" "$out/channel_name_background.jpg"
