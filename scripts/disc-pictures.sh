#!/usr/bin/env bash
# Remakes the README's pictures of the example's menu on a screen (docs/disc-*.png): the
# Normal, Select and Active states with the first button highlighted, as kestrel dvd draws
# them for the example design with placeholder titles, and the PAL 16:9 example's Select state
# at its display shape and in the letterbox view of a 4:3 set (docs/disc-pal-wide-*.png), with
# --kit-only; and a frame of the README's film in two languages with its English subtitle, taken
# from the disc through ffmpeg's own subtitle decoder at the film's display shape
# (docs/disc-subtitle.png), which needs the tools.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ ! -x build/bin/kestrel ]]; then
  cmake --preset default >/dev/null
  cmake --build --preset default --target kestrel
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
./build/bin/kestrel dvd --kit-only --quiet --placeholder-titles examples/sample-menu.psd "$work/disc" 2>/dev/null
for state in normal select active; do
  cp "$work/disc/screens/page1-$state.png" "docs/disc-$state.png"
done
./build/bin/kestrel dvd --kit-only --quiet --placeholder-titles examples/sample-menu-pal-wide.psd \
  "$work/wide" 2>/dev/null
cp "$work/wide/screens/page1-select.png" docs/disc-pal-wide-select.png
cp "$work/wide/screens/page1-letterbox-select.png" docs/disc-pal-wide-letterbox-select.png
# The README's film in two languages: its commands as the README gives them.
mkdir -p "$work/readme/out" "$work/readme/examples" "$work/readme/build"
cp examples/sample-menu.psd "$work/readme/examples/"
ln -s "$PWD/build/bin" "$work/readme/build/bin"
awk '/^A film in two languages with subtitles/ { found = 1; next }
     found && started && /^$/ { exit }
     found && /^    / { started = 1; print substr($0, 5) }' README.md > "$work/readme/commands.sh"
(cd "$work/readme" && bash -e commands.sh >/dev/null)
ffmpeg -nostdin -v error -y -i "$work/readme/out/languages/VIDEO_TS/VTS_01_1.VOB" \
  -filter_complex "[0:v][0:i:0x20]overlay,scale=854:480" -ss 2 -frames:v 1 docs/disc-subtitle.png
ls -l docs/disc-*.png
