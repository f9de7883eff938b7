#!/usr/bin/env bash
# Takes pictures of the settings dialog for the README: the dialog on a design, in a real
# window of a virtual X server. Installs what it needs when missing (as root), builds kestrel,
# starts the dialog, saves the window's picture and closes the program again.
#
#     bash scripts/screenshot.sh [LAYER_ITEM] [OUTPUT.png] [DESIGN.psd] [SCREEN] [KEYS]
#     bash scripts/screenshot.sh --readme
#
# LAYER_ITEM is the layer list's item to show (0 Background .. 8 Text; default 7, the button
# navigation); each item after the first is chosen with the Down key. OUTPUT defaults to
# docs/dialog.png, DESIGN to examples/sample-menu.psd. SCREEN is the virtual screen's size in
# device pixels (default 1280x800). KEYS are more keys for xdotool, pressed after that:
# "alt+t Right" shows the television view (Alt+T, which gives it the keyboard) and moves its
# highlight to the right. Qt's scaling variables pass through, e.g.
#
#     QT_FONT_DPI=144 bash scripts/screenshot.sh 7 dialog-150.png examples/sample-menu.psd 1920x1080
#     QT_SCALE_FACTOR=2 bash scripts/screenshot.sh 7 dialog-x2.png examples/sample-menu.psd 2560x1440
#
# --readme takes every picture of the dialog that the README shows, one after the other (the
# table `readme_pictures` below holds their arguments).
set -euo pipefail
cd "$(dirname "$0")/.."

# The README's pictures: LAYER_ITEM OUTPUT DESIGN SCREEN KEYS. The 16:9 pictures have a screen
# wide enough for the 1024 x 576 television view at one pixel per picture pixel.
readme_pictures=(
  "7|docs/dialog.png|examples/sample-menu.psd|1280x800|"
  "2|docs/television-view.png|examples/sample-menu.psd|1280x800|alt+t Down alt+f"
  "7|docs/television-wide.png|examples/sample-menu-pal-wide.psd|1600x900|alt+t Down Down Down Down"
  "8|docs/television-letterbox.png|examples/sample-menu-pal-wide.psd|1600x900|alt+x alt+l alt+f"
)

packages=(xvfb xauth x11-utils xdotool imagemagick fonts-ipafont-gothic fonts-dejavu-core)
source scripts/ensure-packages.sh
source scripts/virtual-display.sh
ensure_packages "${packages[@]}"

cmake --preset default >/dev/null
cmake --build --preset default --target kestrel

workdir=$(mktemp -d)
xvfb_pid=
kestrel_pid=
stop() {
  [[ -n $kestrel_pid ]] && kill "$kestrel_pid" 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  [[ -n $kestrel_pid ]] && wait "$kestrel_pid" 2>/dev/null || true
  [[ -n $xvfb_pid ]] && wait "$xvfb_pid" 2>/dev/null || true
  kestrel_pid=
  xvfb_pid=
}
cleanup() {
  stop
  rm -rf "$workdir"
}
trap cleanup EXIT

# take LAYER_ITEM OUTPUT DESIGN SCREEN KEYS: one picture, on a virtual screen of its own.
take() {
  local item=$1 output=$2 design=$3 screen=$4 keys=$5
  [[ $screen =~ ^[0-9]+x[0-9]+$ ]] || { echo "SCREEN must be WIDTHxHEIGHT, not $screen" >&2; exit 64; }
  [[ -f $design ]] || { echo "no $design: the example design is missing" >&2; exit 1; }

  start_virtual_display "$screen"

  # The outputs would go to a scratch folder; the dialog is closed without OK anyway. The run's
  # remembered settings go to the scratch folder too, so the dialog is placed as on a first run.
  rm -rf "$workdir/config"
  XDG_CONFIG_HOME="$workdir/config" QT_QPA_PLATFORM=xcb ./build/bin/kestrel "$design" "$workdir" &
  kestrel_pid=$!

  local window=
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name 'Kestrel$' 2>/dev/null | head -n 1 || true)
    [[ -n $window ]] && break
    sleep 0.1
  done
  [[ -n $window ]] || { echo "the settings dialog did not appear" >&2; exit 1; }

  # No window manager runs: give the dialog the keyboard focus directly.
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  if ((item > 0)); then
    # The layer list has the focus after OK and Cancel: Tab order OK, Cancel, layer list.
    xdotool key --window "$window" Tab Tab
    for _ in $(seq "$item"); do
      xdotool key --window "$window" Down
    done
  fi
  if [[ -n $keys ]]; then
    # shellcheck disable=SC2086 # one argument per key
    xdotool key --window "$window" --delay 200 $keys
  fi
  sleep 1   # let the preview paint

  mkdir -p "$(dirname "$output")"
  import -window "$window" "$output"
  echo "wrote $output"
  stop
}

if [[ ${1:-} == --readme ]]; then
  for picture in "${readme_pictures[@]}"; do
    IFS='|' read -r item output design screen keys <<<"$picture"
    take "$item" "$output" "$design" "$screen" "$keys"
  done
else
  take "${1:-7}" "${2:-docs/dialog.png}" "${3:-examples/sample-menu.psd}" "${4:-1280x800}" "${5:-}"
fi
