#!/usr/bin/env bash
# What a page with music costs (not part of the test run): the example design as a one-page
# disc with placeholder titles, once as a silent still and once with a minute of sound under it
# (--menu-audio), each built RUNS times (default 3). Prints for each the menu's size on the disc
# (the title set's menu video, VTS_01_0.VOB), the plan's figure for it and the median wall time
# of the whole build.
#
#   bash bench/dvd/menu_music.sh            RUNS=n, SECONDS_LONG=n (default 60)
set -euo pipefail
cd "$(dirname "$0")/../.."

runs=${RUNS:-3}
length=${SECONDS_LONG:-60}
source bench/dvd/common.sh

# A chord with some movement in it, as music is (a pure tone would flatter the encoder).
ffmpeg -nostdin -v error -y -f lavfi \
  -i "aevalsrc=0.2*sin(2*PI*220*t)*(1+0.3*sin(2*PI*0.5*t))+0.15*sin(2*PI*277.2*t)+0.1*sin(2*PI*329.6*t):d=$length" \
  -ac 2 "$work/theme.flac"

printf '%-8s %12s %12s %9s\n' menu 'on disc' planned wall
for kind in still music; do
  options=(--placeholder-titles)
  if [[ $kind == music ]]; then
    options+=(--menu-audio "1=$work/theme.flac")
  fi
  times=()
  for ((i = 0; i < runs; i++)); do
    rm -rf "$work/$kind"
    start=$(date +%s.%N)
    "$kestrel" dvd --quiet examples/sample-menu.psd "$work/$kind" "${options[@]}" 2>/dev/null ||
      echo "$kind: the build failed" >&2
    end=$(date +%s.%N)
    times+=("$(python3 -c "print($end - $start)")")
  done
  planned=$("$kestrel" dvd examples/sample-menu.psd "$work/$kind-plan" "${options[@]}" --plan --json 2>/dev/null |
            python3 -c "import json,sys; print(int(json.load(sys.stdin)['menus'][0]['bytes']))")
  size=$(stat -c %s "$work/$kind/VIDEO_TS/VTS_01_0.VOB")
  median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
  printf '%-8s %12d %12d %8.2fs\n' "$kind" "$size" "$planned" "$median"
done
echo "sound: $length s; $(uptime)"
