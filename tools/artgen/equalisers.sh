# Pictures of the input and output equaliser windows; sourced by generate.sh,
# whose helpers (metal, light_spot, save_png, save_jpg) and palette it uses.

# ------------------------------------------------------------ equaliser windows
# imPeqBackground of the input and output equaliser windows, 750 x 480: the
# metal ground with a recessed plate behind the band controls (left column)
# and one behind the crossover row under the plot. Labels on it are white.
PEQ_W=750
PEQ_H=480
recess() {
  local x0=$1 y0=$2 x1=$3 y1=$4
  ARGS+=(-fill 'rgba(0,0,0,0.38)' -stroke '#0a0b0d' -strokewidth 1
    -draw "roundrectangle $x0,$y0 $x1,$y1 6,6"
    -stroke 'rgba(255,255,255,0.10)' -fill none -draw "line $((x0 + 6)),$((y1 + 1)) $((x1 - 6)),$((y1 + 1))"
    -stroke none)
}
metal $PEQ_W $PEQ_H '#33383f' '#121417' 61 "$work/peq_bg.miff"
light_spot $PEQ_W $PEQ_H "$work/peq_light.miff"
ARGS=()
recess 16 52 140 382
recess 236 394 700 472
"${IM[@]}" "$work/peq_bg.miff" "$work/peq_light.miff" -compose over -composite "${ARGS[@]}" \
  -fill '#6d747d' -draw "line 0,0 $((PEQ_W - 1)),0" \
  -fill '#0a0b0d' -draw "line 0,$((PEQ_H - 1)) $((PEQ_W - 1)),$((PEQ_H - 1))" \
  "$work/peq_bg.png"
save_jpg "$work/peq_bg.png" "$out/peq_background.jpg"

# rzbBypass, the band bypass toggle, 51 x 23: up a plain face, down (the band
# is bypassed) lit amber; the button writes "Bypass" over it.
BYP_W=51
BYP_H=23
small_face() {
  local top=$1 bottom=$2 rim=$3 dst=$4
  "${IM[@]}" -size "${BYP_W}x${BYP_H}" "gradient:${top}-${bottom}" \
    \( -size "${BYP_W}x${BYP_H}" xc:black -fill white \
       -draw "roundrectangle 0,0 $((BYP_W - 1)),$((BYP_H - 1)) 4,4" \) \
    -alpha off -compose CopyOpacity -composite \
    -fill none -stroke "$rim" -strokewidth 1 \
    -draw "roundrectangle 0.5,0.5 $((BYP_W - 1)).5,$((BYP_H - 1)).5 4,4" "$dst"
}
small_face '#4d535c' '#2a2e34' '#0c0d10' "$work/byp_up.png"
save_png "$work/byp_up.png" "$out/peq_bypass_up.png"
small_face '#b9761c' '#6e4209' '#2a1802' "$work/byp_down.png"
save_png "$work/byp_down.png" "$out/peq_bypass_down.png"

# imBase of the EQ reset confirmation (fmPeqRst), stretched over its 272 x 174
# client area; its light group box stands in the middle.
metal 273 175 '#363b42' '#141619' 71 "$work/peqrst_bg.miff"
"${IM[@]}" "$work/peqrst_bg.miff" -fill '#6d747d' -draw "line 0,0 272,0" "$work/peqrst_bg.png"
save_jpg "$work/peqrst_bg.png" "$out/peq_reset_background.jpg"
