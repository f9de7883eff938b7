#!/usr/bin/env bash
# Full-width (720 columns) against half-width (352 columns) DVD video at low rates (not part
# of the test run): films of SECONDS_LONG seconds encoded as the disc's titles are (ffmpeg's
# NTSC DVD target, the non-linear quantiser scale) at each rate of RATES, the half-width ones
# scaled back to 720 columns as a player shows them, each compared frame by frame with its
# source by ffmpeg's ssim and psnr filters. Prints the rate the encoder reached and both
# scores; the higher is the better picture.
#
#   bash bench/dvd/half_width.sh       SECONDS_LONG=n (default 20), RATES="700 1000 1200 1500 2000 3000"
#
# The films: a zoom into the Mandelbrot set (sharp fine detail in steady motion), the same
# zoom drawn at half size and scaled up under light grain (soft footage, whose detail a
# half-width frame keeps), and ffmpeg's moving test pattern (hard edges).
set -euo pipefail
cd "$(dirname "$0")/../.."

length=${SECONDS_LONG:-20}
rates=${RATES:-700 1000 1200 1500 2000 3000}
source scripts/ensure-packages.sh
ensure_packages python3 ffmpeg
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

declare -A sources=(
  [fractal]="mandelbrot=size=720x480:rate=30000/1001,trim=duration=$length"
  [soft]="mandelbrot=size=360x240:rate=30000/1001,trim=duration=$length,scale=720:480:flags=bicubic,noise=alls=8:allf=t"
  [pattern]="testsrc2=size=720x480:rate=30000/1001:duration=$length"
)

printf '%-8s %7s %6s %7s %9s %9s\n' film columns asked kbit/s ssim psnr
for name in fractal soft pattern; do
  source=$work/$name.mkv
  ffmpeg -nostdin -v error -f lavfi -i "${sources[$name]}" -c:v ffv1 "$source"
  for columns in 720 352; do
    for rate in $rates; do
      out=$work/$name-$columns-$rate.mpg
      shrink=()
      size=()
      grow=""
      if [[ $columns == 352 ]]; then
        shrink=(-vf scale=352:480:flags=lanczos)
        size=(-s 352x480)   # after the target, whose size it replaces
        grow="scale=720:480:flags=bicubic,"
      fi
      ffmpeg -nostdin -v error -y -i "$source" -an "${shrink[@]}" -target ntsc-dvd -aspect 4:3 "${size[@]}" \
        -b:v "${rate}k" -maxrate 9000k -bufsize 1835k -non_linear_quant 1 -qmax 28 "$out"
      # Frame by frame: both streams renumbered, so that the encoder's start offset does not
      # pair the wrong frames.
      scores=$(ffmpeg -nostdin -hide_banner -i "$out" -i "$source" -lavfi \
        "[0:v]${grow}setsar=1,settb=1/30,setpts=N,split[a][c];[1:v]setsar=1,settb=1/30,setpts=N,split[b][d];[a][b]ssim;[c][d]psnr" \
        -f null - 2>&1 | python3 -c "
import re, sys
text = sys.stdin.read()
print(re.search(r'All:([0-9.]+)', text).group(1), re.search(r'average:([0-9.inf]+)', text).group(1))")
      kbps=$(python3 -c "import os; print(round(os.path.getsize('$out') * 8 / 1000 / $length))")
      printf '%-8s %7d %6d %7d %9s %9s\n' "$name" "$columns" "$rate" "$kbps" $scores
      rm -f "$out"
    done
  done
  rm -f "$source"
done
echo "$length s films; $(uptime)"
