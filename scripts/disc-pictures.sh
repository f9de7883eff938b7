#!/usr/bin/env bash
# Remakes the README's pictures of the example's menu on a screen (docs/disc-*.png): the
# Normal, Select and Active states with the first button highlighted, as kestrel dvd draws
# them for the example design with placeholder titles. No tool runs (--kit-only).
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
ls -l docs/disc-*.png
