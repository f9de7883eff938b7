#!/usr/bin/env bash
# The main job done as a shell pipeline over ImageMagick's convert, for comparison with
# `kestrel generate`:
#   bench/generate/im_pipeline.sh DESIGN OUTDIR
# Extracts each layer once (flattened over cyan), finds the key-colour areas of the button,
# thumbnail and text layers, samples the colour chart, writes the background and subpicture,
# crops every button's artwork and mask, pads every thumbnail onto black at its 3:2 size, and
# writes GroupList.txt and a GP1.txt. Needs Debian's imagemagick (/usr/bin/convert).
set -euo pipefail
design=$1
out=$2
convert=${CONVERT:-/usr/bin/convert}
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Images 2 .. 10 of the design are the layers [1] .. [9] of the file, each laid on the canvas
# of the composite [0] (a layer smaller than the canvas, or offset, keeps its place).
layers=$("$convert" "$design" -format '%n\n' info: | head -n 1)
canvas=$("$convert" "$design[0]" -format '%wx%h' info:)
for ((i = 1; i < layers && i <= 9; ++i)); do
  "$convert" "$design[$i]" -repage "$canvas" -background '#00FFFF' -flatten -alpha off "$tmp/layer$i.mpc"
done

"$convert" "$tmp/layer1.mpc" BMP3:"$out/DSC_BG.bmp"
"$convert" "$tmp/layer2.mpc" BMP3:"$out/DSC_SP.bmp"

ids=(0 1 2 3 4 5 6 7 8 9 34 35 36)
keys=(EFFD00 F96404 DA0012 F30089 5500A9 006900 542D02 FACE97 C89B64 21FF92 00C400 3891FF 7F7F7F)
stem() { case $1 in 34) echo next ;; 35) echo prev ;; 36) echo main ;; *) echo "btn$(($1 + 1))" ;; esac; }
name() { case $1 in 34) echo n ;; 35) echo p ;; *) echo "$(($1 + 1))" ;; esac; }

# Inclusive bounds "left top right bottom" of a key colour in a layer, or nothing.
bounds() {  # LAYER COLOUR
  local box
  box=$("$convert" "$1" -fill black +opaque "#$2" -bordercolor black -border 1 \
        -format '%[max] %@' info: 2>/dev/null)
  [[ ${box%% *} == 0 ]] && return 0
  box=${box#* }
  local w=${box%%x*} rest=${box#*x}
  local h=${rest%%+*} rest2=${rest#*+}
  local x=${rest2%%+*} y=${rest2#*+}
  echo "$((x - 1)) $((y - 1)) $((x + w - 2)) $((y + h - 2))"
}

declare -A button thumb text
for k in "${!ids[@]}"; do
  id=${ids[$k]}
  button[$id]=$(bounds "$tmp/layer3.mpc" "${keys[$k]}")
  thumb[$id]=$(bounds "$tmp/layer6.mpc" "${keys[$k]}")
  text[$id]=$(bounds "$tmp/layer8.mpc" "${keys[$k]}")
done

# The colour chart: 16 colours and 12 contrasts in one call.
chart=()
if [[ -f $tmp/layer9.mpc ]]; then
  fx=""
  for y in 30 50 90 130; do
    for x in 70 90 110 130; do
      fx+="%[fx:int(255*p{$x,$y}.r+0.5)] %[fx:int(255*p{$x,$y}.g+0.5)] %[fx:int(255*p{$x,$y}.b+0.5)] "
    done
  done
  for y in 70 110 150; do
    for x in 70 90 110 130; do fx+="%[fx:int(int(255*p{$x,$y}.b+0.5)/16)] "; done
  done
  read -r -a chart <<<"$("$convert" "$tmp/layer9.mpc" -format "$fx" info:)"
fi

# Crops: (right - left) x (bottom - top) from the left and top edges.
for id in "${ids[@]}"; do
  [[ -n ${button[$id]} ]] || continue
  read -r l t r b <<<"${button[$id]}"
  ((r > l && b > t)) || continue
  s=$(stem "$id")
  "$convert" "$tmp/layer4.mpc" -crop "$((r - l))x$((b - t))+$l+$t" +repage BMP3:"$out/${s}plusBG.bmp"
  "$convert" "$tmp/layer5.mpc" -crop "$((r - l))x$((b - t))+$l+$t" +repage BMP3:"$out/${s}plusMASK.bmp"
done

# Thumbnails: grown to 3:2 about the centre, the region on black.
declare -A fitted
for id in "${ids[@]}"; do
  ((id < 36)) && [[ -n ${thumb[$id]} ]] || continue
  read -r l t r b <<<"${thumb[$id]}"
  ((r > l && b > t)) || continue
  read -r fl ft fr fb <<<"$(awk -v l="$l" -v t="$t" -v r="$r" -v b="$b" 'function tr(v) { return v < 0 ? -int(-v) : int(v) }
    BEGIN { w = r - l; h = b - t
      if (w / 3 > h / 2) { nh = w * 2 / 3; nt = tr(t - (nh - h) / 2); print l, nt, r, tr(nt + nh) }
      else { nw = h * 3 / 2; nl = tr(l - (nw - w) / 2); print nl, t, tr(nl + nw), b } }')"
  fitted[$id]="$fl $ft $fr $fb"
  "$convert" "$tmp/layer7.mpc" -crop "$((r - l))x$((b - t))+$l+$t" +repage \
    -background black -gravity NorthWest -extent "$((fr - fl))x$((fb - ft))-$((l - fl))-$((t - ft))" \
    BMP3:"$out/$(stem "$id")thumMASK.bmp"
done

# The text files.
printf 'GP1.txt\n' >"$out/GroupList.txt"
rect() { read -r l t r b <<<"$1"; echo "$l $r $t $b"; }
{
  printf 'bkbmp DSC_BG.bmp\nspbmp DSC_SP.bmp\n\nfontsize 14\nfontcolor 0 0 0\nalign 1\n\n'
  if ((${#chart[@]} == 60)); then
    state=0
    for key in orgcolor normalcolor selectcolor actioncolor; do
      for slot in 0 1 2 3; do
        c=$(((state * 4 + slot) * 3))
        line="$key $slot ${chart[$c]} ${chart[$((c + 1))]} ${chart[$((c + 2))]}"
        ((state > 0)) && line+=" ${chart[$((48 + (state - 1) * 4 + slot))]}"
        echo "$line"
      done
      echo
      state=$((state + 1))
    done
  fi
  [[ -n ${text[36]} ]] && echo "maintext $(rect "${text[36]}")"
  [[ -n ${button[36]} ]] && echo "mainbgplus $(rect "${button[36]}") mainplusBG.bmp mainplusMASK.bmp"
  for id in "${ids[@]}"; do
    ((id < 36)) && [[ -n ${button[$id]} ]] || continue
    n=$(name "$id") s=$(stem "$id")
    echo "highlight $n $(rect "${button[$id]}")"
    [[ -n ${text[$id]} ]] && echo "subtext $n $(rect "${text[$id]}")"
    echo "bgplus $n $(rect "${button[$id]}") ${s}plusBG.bmp ${s}plusMASK.bmp"
    [[ -n ${fitted[$id]:-} ]] && echo "thumbnail $n $(rect "${fitted[$id]}") ${s}thumMASK.bmp"
    echo
  done
} >"$out/GP1.txt"
