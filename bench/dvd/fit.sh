#!/usr/bin/env bash
# How well a disc fills its medium (not part of the test run): three films of one length and
# different difficulty behind button 1 of the example design (the other buttons placeholders),
# each built by `kestrel dvd` onto a medium sized so that the plan gives a rate of about 4
# Mbit/s. Prints for each the planned and the real size of the disc (kestrel-dvdcheck's), their
# ratio and the wall time.
#
#   bash bench/dvd/fit.sh            SECONDS_LONG=n (default 120)
#
# The films: a still picture (the encoder cannot spend its rate on it: the real size is an
# upper bound's fraction), ffmpeg's moving test pattern, and the pattern under heavy moving
# grain (the hardest for the rate control that real footage is likely to be).
set -euo pipefail
cd "$(dirname "$0")/../.."

length=${SECONDS_LONG:-120}
source bench/dvd/common.sh
dvdcheck=./build/bin/kestrel-dvdcheck
if [[ ! -x $dvdcheck ]]; then
  cmake --build --preset default --target kestrel-dvdcheck
fi

declare -A sources=(
  [still]="color=c=0x336699:size=720x480:rate=30000/1001:duration=$length"
  [pattern]="testsrc2=size=720x480:rate=30000/1001:duration=$length"
  [grain]="testsrc2=size=720x480:rate=30000/1001:duration=$length,noise=alls=40:allf=t+u"
)
# About 4 Mbit/s of video: the film and three placeholders of 2 s, the menu and the disc's own
# files (2.4 MB), at 97 % of the medium.
medium=$(python3 -c "print(int(((${length} + 6) * ((4000 + 192) * 1.01 + 70) * 125 + 2.4e6) / 0.97))")

printf '%-8s %12s %12s %7s %8s\n' film planned real ratio wall
for name in still pattern grain; do
  film=$work/$name.mkv
  ffmpeg -nostdin -v error -f lavfi -i "${sources[$name]}" -c:v ffv1 "$film"
  planned=$("$kestrel" dvd examples/sample-menu.psd "$work/$name" --placeholder-titles --title "1:1=$film" \
              --medium "$medium" --plan --json 2>/dev/null |
            python3 -c "import json,sys; print(int(json.load(sys.stdin)['bytes']))")
  start=$(date +%s.%N)
  "$kestrel" dvd --quiet examples/sample-menu.psd "$work/$name" --placeholder-titles --title "1:1=$film" \
    --medium "$medium" 2>/dev/null || echo "$name: the build failed" >&2
  end=$(date +%s.%N)
  real=$("$dvdcheck" "$work/$name" --json | python3 -c "import json,sys; print(int(json.load(sys.stdin)['bytes']))")
  python3 -c "print(f'%-8s %12d %12d %7.3f %7.1fs' % ('$name', $planned, $real, $real / $planned, $end - $start))"
done
echo "medium: $medium bytes; $(uptime)"
