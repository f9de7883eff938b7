#!/usr/bin/env bash
# How well a disc fills its medium (not part of the test run): films of one length and
# different difficulty behind button 1 of the example design (the other three buttons
# placeholders), each built by `kestrel dvd` with an image onto a medium sized so that the plan
# gives each video rate of RATES. Prints for each build:
#   planned          the disc's size as planned: what is burnt, the image
#   image, ratio     the image's real size, and over planned
#   medium           the image's share of the medium ("!" above it)
#   folder           the disc's folder (kestrel-dvdcheck's size) over planned
#   title            the film's converted title over its planned size
#   overhead         what ffmpeg's program stream adds to the streams' rates, from its log
#                    ("muxing overhead"), in kbit/s
#   menu, holder     the page's menu (VTS_01_0.VOB) and a placeholder title, in KB
#   ifo, fs          the information files and their copies, and what the image adds to the
#                    disc's files (its file system), in KB
#   wall             the build's wall time
#
#   bash bench/dvd/fit.sh     SECONDS_LONG=n (default 120), RATES="2000 4000 7000" (kbit/s),
#                             FILMS="still pattern grain fractal"
#
# The films: a still picture (the encoder cannot spend its rate on it: the real size is a
# fraction of the plan), ffmpeg's moving test pattern, the pattern under heavy moving grain
# (the hardest for the rate control that real footage is likely to be), and a zoom into the
# Mandelbrot set (fine detail in steady motion, nearer to filmed footage).
set -euo pipefail
cd "$(dirname "$0")/../.."

length=${SECONDS_LONG:-120}
rates=${RATES:-2000 4000 7000}
films=${FILMS:-still pattern grain fractal}
source bench/dvd/common.sh
dvdcheck=./build/bin/kestrel-dvdcheck
if [[ ! -x $dvdcheck ]]; then
  cmake --build --preset default --target kestrel-dvdcheck
fi

declare -A sources=(
  [still]="color=c=0x336699:size=720x480:rate=30000/1001:duration=$length"
  [pattern]="testsrc2=size=720x480:rate=30000/1001:duration=$length"
  [grain]="testsrc2=size=720x480:rate=30000/1001:duration=$length,noise=alls=40:allf=t+u"
  [fractal]="mandelbrot=size=720x480:rate=30000/1001,trim=duration=$length"
)

# The medium on which the plan gives `rate`: the plan is checked with --plan (which reads the
# film and writes nothing) while halving the interval.
medium_for() {
  local film=$1 rate=$2 low=1000000 high=100000000000 mid kbps
  while ((high - low > 1000)); do
    mid=$(((low + high) / 2))
    kbps=$("$kestrel" dvd examples/sample-menu.psd "$work/plan" --placeholder-titles --title "1:1=$film" \
             --medium "$mid" --plan --json 2>/dev/null |
           python3 -c "import json,sys; p=json.load(sys.stdin); print(p['titles'][0]['videoKbps'] if p['fits'] else 0)" \
             2>/dev/null || echo 0)
    if ((kbps >= rate)); then high=$mid; else low=$mid; fi
  done
  echo "$high"
}

printf '%-8s %6s %11s %11s %6s %7s %6s %6s %8s %6s %6s %5s %5s %6s\n' \
  film kbit/s planned image ratio medium folder title overhead menu holder ifo fs wall
for name in $films; do
  film=$work/$name.mkv
  ffmpeg -nostdin -v error -f lavfi -i "${sources[$name]}" -c:v ffv1 "$film"
  for rate in $rates; do
    medium=$(medium_for "$film" "$rate")
    out=$work/$name-$rate
    plan=$("$kestrel" dvd examples/sample-menu.psd "$out" --placeholder-titles --title "1:1=$film" \
             --medium "$medium" --plan --json 2>/dev/null)
    start=$(date +%s.%N)
    "$kestrel" dvd --quiet examples/sample-menu.psd "$out" --placeholder-titles --title "1:1=$film" \
      --medium "$medium" --iso "$out.iso" 2>/dev/null || echo "$name at $rate kbit/s: the build failed" >&2
    end=$(date +%s.%N)
    "$dvdcheck" "$out" --json >"$out.check.json"
    PLAN=$plan python3 - "$out" "$medium" "$name" "$(python3 -c "print($end - $start)")" <<'EOF'
import json, os, re, sys
out, medium, name, wall = sys.argv[1], int(sys.argv[2]), sys.argv[3], float(sys.argv[4])
plan = json.loads(os.environ['PLAN'])
real = int(json.load(open(out + '.check.json'))['bytes'])
size = lambda *parts: os.path.getsize(os.path.join(out, *parts))
title = size('kit', 'title-p1-b1.mpg')
log = open(os.path.join(out, 'logs', 'title-p1-b1.log'), errors='replace').read()
overhead = re.findall(r'video:(\d+)kB audio:(\d+)kB .*muxing overhead: ([0-9.]+)%', log)
video, audio, share = overhead[-1] if overhead else (0, 0, 0)
seconds = plan['titles'][0]['seconds']
overhead_kbps = (int(video) + int(audio)) * 1024 * 8 / 1000 * float(share) / 100 / seconds
disc = os.path.join(out, 'VIDEO_TS')
ifo = sum(os.path.getsize(os.path.join(disc, f)) for f in os.listdir(disc) if not f.endswith('.VOB'))
files = sum(os.path.getsize(os.path.join(disc, f)) for f in os.listdir(disc))
image = os.path.getsize(out + '.iso')
mark = '!' if image > medium else ''
print('%-8s %6d %11d %11d %6.3f %6.1f%%%s %6.3f %6.3f %8.0f %6.0f %6.0f %5.0f %5.0f %5.1fs' % (
    name, plan['titles'][0]['videoKbps'], plan['bytes'], image, image / plan['bytes'], 100 * image / medium, mark,
    real / plan['bytes'], title / plan['titles'][0]['bytes'], overhead_kbps, size('VIDEO_TS', 'VTS_01_0.VOB') / 1e3,
    size('kit', 'title-p1-b2.mpg') / 1e3, ifo / 1e3, (image - files) / 1e3, wall))
EOF
    rm -rf "$out" "$out.iso"
  done
  rm -f "$film"
done
echo "$length s films; $(uptime)"
