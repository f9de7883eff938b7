#!/usr/bin/env bash
# Remakes the README's pictures of the example's menu on a screen (docs/disc-*.png): the
# Normal, Select and Active states with the first button highlighted, as kestrel dvd draws
# them for the example design with placeholder titles, and the PAL 16:9 example's Select state
# at its display shape and in the letterbox view of a 4:3 set (docs/disc-pal-wide-*.png). No
# tool runs (--kit-only).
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
ls -l docs/disc-*.png
