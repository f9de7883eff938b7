#!/usr/bin/env bash
# What a page with music costs (not part of the test run): a one-page disc with placeholder
# titles, once as a silent still and once with a minute of sound under it (--menu-audio), each
# built RUNS times (default 3), for two pictures: the example design, and the same page with a
# busy background (a fractal view under fine grain on every pixel: the most a page's picture
# asks of the encoder). Prints for each the menu's size on the disc (the title set's menu
# video, VTS_01_0.VOB), the plan's figure for it, their ratio, the median wall time of the
# whole build, and the page's video rate and its groups of pictures (I-frames) from ffprobe.
#
#   bash bench/dvd/menu_music.sh            RUNS=n, SECONDS_LONG=n (default 60), STANDARD=ntsc|pal
set -euo pipefail
cd "$(dirname "$0")/../.."

runs=${RUNS:-3}
length=${SECONDS_LONG:-60}
standard=${STANDARD:-ntsc}
source bench/dvd/common.sh

# A chord with some movement in it, as music is (a pure tone would flatter the encoder).
ffmpeg -nostdin -v error -y -f lavfi \
  -i "aevalsrc=0.2*sin(2*PI*220*t)*(1+0.3*sin(2*PI*0.5*t))+0.15*sin(2*PI*277.2*t)+0.1*sin(2*PI*329.6*t):d=$length" \
  -ac 2 "$work/theme.flac"

# The pages: the example design as it is, and its page folder with the busy background.
if [[ $standard == pal ]]; then
  example=examples/sample-menu-pal-wide.psd
  size=720x576
else
  example=examples/sample-menu.psd
  size=720x480
fi
"$kestrel" generate "$example" "$work/busy" >/dev/null
ffmpeg -nostdin -v error -y -f lavfi -i "mandelbrot=size=$size:start_scale=0.3,noise=alls=30:allf=u" \
  -frames:v 1 -pix_fmt bgr24 "$work/busy/DSC_BG.bmp"
declare -A pages=([example]="$example" [busy]="$work/busy")

printf '%-8s %-6s %11s %11s %6s %8s %8s %7s\n' page menu 'on disc' planned ratio wall 'kbit/s' iframes
for design in example busy; do
  for kind in still music; do
    options=(--placeholder-titles)
    if [[ $kind == music ]]; then
      options+=(--menu-audio "1=$work/theme.flac")
    fi
    times=()
    for ((i = 0; i < runs; i++)); do
      rm -rf "$work/$kind"
      start=$(date +%s.%N)
      "$kestrel" dvd --quiet "${pages[$design]}" "$work/$kind" "${options[@]}" 2>/dev/null ||
        echo "$design $kind: the build failed" >&2
      end=$(date +%s.%N)
      times+=("$(python3 -c "print($end - $start)")")
    done
    planned=$("$kestrel" dvd "${pages[$design]}" "$work/$kind-plan" "${options[@]}" --plan --json 2>/dev/null |
              python3 -c "import json,sys; print(int(json.load(sys.stdin)['menus'][0]['bytes']))")
    vob=$work/$kind/VIDEO_TS/VTS_01_0.VOB
    bytes=$(stat -c %s "$vob")
    median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
    frames=$(ffprobe -v error -select_streams v:0 -show_entries packet=size,flags,pts_time -of csv=p=0 "$vob" |
             python3 -c "
import sys
rows = [l.strip().split(',') for l in sys.stdin if l.strip()]
size = sum(int(r[1]) for r in rows)
times = [float(r[0]) for r in rows if r[0] not in ('', 'N/A')]
seconds = max(times) - min(times) + 1 / 29.97 if times else 1
print('%.0f %d' % (size * 8 / 1000 / seconds, sum(1 for r in rows if r[2].startswith('K'))))")
    printf '%-8s %-6s %11d %11d %6.3f %7.2fs %8s %7s\n' "$design" "$kind" "$bytes" "$planned" \
      "$(python3 -c "print($bytes / $planned)")" "$median" $frames
  done
done
echo "sound: $length s, $standard; $(uptime)"
