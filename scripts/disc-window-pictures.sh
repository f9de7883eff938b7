#!/usr/bin/env bash
# Takes the README's pictures of the disc window: docs/disc-window.png (a disc of the README's
# examples as a project: a film on the first button, Play All on the fourth, music under the
# pages, an opening film; its plan in), docs/disc-window-films.png (its film's chapter points
# and subtitles, Alt+H) and docs/disc-window-build.png (the same disc built with Ctrl+B), in a
# real window of a virtual X server. Installs what it needs when missing (as root), builds
# kestrel, makes the project, its films and sound in a scratch folder, and closes the program
# again.
#
#     bash scripts/disc-window-pictures.sh [SCREEN]
#
# SCREEN is the virtual screen's size (default 1280x800, the size the window is made to fit).
set -euo pipefail
cd "$(dirname "$0")/.."

screen=${1:-1280x800}
[[ $screen =~ ^[0-9]+x[0-9]+$ ]] || { echo "SCREEN must be WIDTHxHEIGHT, not $screen" >&2; exit 64; }

packages=(xvfb xauth x11-utils xdotool imagemagick fonts-ipafont-gothic fonts-dejavu-core ffmpeg dvdauthor)
source scripts/ensure-packages.sh
source scripts/virtual-display.sh
ensure_packages "${packages[@]}"

cmake --preset default >/dev/null
cmake --build --preset default --target kestrel

workdir=$(mktemp -d)
xvfb_pid=
kestrel_pid=
cleanup() {
  [[ -n $kestrel_pid ]] && kill "$kestrel_pid" 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$workdir"
}
trap cleanup EXIT

# The README's disc examples, kept as a project: a film on page 1's first button and page 2's
# third, Play All on page 1's fourth, a chord under every page, an opening film.
cp examples/sample-menu.psd "$workdir/"
mkdir -p "$workdir/films"
ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=640x360:rate=30000/1001:duration=20 "$workdir/films/holiday.mp4"
ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=640x480:rate=30000/1001:duration=3 "$workdir/films/logo.mp4"
ffmpeg -nostdin -v error -y -f lavfi \
  -i "aevalsrc=0.2*sin(2*PI*220*t)+0.15*sin(2*PI*277.2*t)+0.1*sin(2*PI*329.6*t):d=12" -ac 2 "$workdir/theme.flac"
printf '1\n00:00:01,000 --> 00:00:04,000\nHola\n' >"$workdir/films/holiday.es.srt"
./build/bin/kestrel dvd "$workdir/sample-menu.psd" "$workdir/sample-menu.psd" "$workdir/out/disc" \
  --placeholder-titles --text 1:main="Summer 2024" --menu-audio all="$workdir/theme.flac" \
  --title 1:1="$workdir/films/holiday.mp4" --title 2:3="$workdir/films/holiday.mp4@0:10" \
  --chapters "$workdir/films/holiday.mp4=5,12.5" \
  --subtitles "$workdir/films/holiday.mp4=$workdir/films/holiday.es.srt:es" \
  --play-all 1:4 --intro "$workdir/films/logo.mp4" --plan --save "$workdir/summer.kdisc" >/dev/null

start_virtual_display "$screen"

XDG_CONFIG_HOME="$workdir/config" QT_QPA_PLATFORM=xcb ./build/bin/kestrel disc "$workdir/summer.kdisc" &
kestrel_pid=$!
window=
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --name 'summer.kdisc.*Kestrel$' 2>/dev/null | head -n 1 || true)
  [[ -n $window ]] && break
  sleep 0.1
done
[[ -n $window ]] || { echo "the disc window did not appear" >&2; exit 1; }
xdotool windowfocus --sync "$window" 2>/dev/null || true
sleep 6   # the pages read, the film probed and its frames taken, the plan in

mkdir -p docs
import -window "$window" docs/disc-window.png
echo "wrote docs/disc-window.png"

xdotool key --window "$window" alt+h
sleep 1
import -window "$window" docs/disc-window-films.png
echo "wrote docs/disc-window-films.png"
xdotool key --window "$window" alt+t

xdotool key --window "$window" ctrl+b
for _ in $(seq 600); do
  name=$(xdotool getwindowname "$window")
  [[ $name != *building* ]] && [[ -d $workdir/out/disc/VIDEO_TS ]] && break
  sleep 0.5
done
sleep 1
import -window "$window" docs/disc-window-build.png
echo "wrote docs/disc-window-build.png"
echo "the project (paths relative to it):"
cat "$workdir/summer.kdisc"
xdotool key --window "$window" ctrl+q 2>/dev/null || true
wait "$kestrel_pid" || true
kestrel_pid=
