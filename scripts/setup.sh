#!/usr/bin/env bash
# Set-up for a Debian machine, run as root: installs what is missing, builds, and then
#   run   generates the example design's menu assets into out/sample-menu
#   test  builds and runs every test, in the normal and the ASan+UBSan build
# Idempotent: packages already installed are not touched and builds are incremental.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-}
case "$mode" in
  run|test) ;;
  *) echo "usage: scripts/setup.sh run|test" >&2; exit 64 ;;
esac

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libgl-dev zlib1g-dev
  libgtest-dev libbenchmark-dev
  fonts-dejavu-core fonts-ipafont-gothic
  valgrind clang libclang-rt-14-dev
  xvfb xauth x11-utils xdotool imagemagick
  dvdauthor ffmpeg genisoimage libdvdnav-dev
)

source scripts/ensure-packages.sh
ensure_packages "${packages[@]}"

jobs=$(nproc 2>/dev/null || echo 2)

build() {  # build PRESET
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j "$jobs"
}

if [[ $mode == run ]]; then
  build default
  rm -rf out/sample-menu
  echo
  echo "kestrel generate examples/sample-menu.psd out/sample-menu"
  ./build/bin/kestrel generate examples/sample-menu.psd out/sample-menu
  echo
  ls -l out/sample-menu
  echo
  echo "out/sample-menu/GP1.txt:"
  cat out/sample-menu/GP1.txt
else
  build default
  ctest --preset default -j "$jobs"
  build asan
  ctest --preset asan -j "$jobs"
fi
