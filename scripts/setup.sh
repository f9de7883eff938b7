#!/usr/bin/env bash
# Set-up for a Debian machine, run as root: installs what is missing, builds, and then
#   run      generates the example design's menu assets into out/sample-menu
#   test     builds and runs every test, in the normal and the ASan+UBSan build
#   package  builds the Debian package build/kestrel_VERSION_ARCH.deb
# Idempotent: packages already installed are not touched and builds are incremental.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-}
case "$mode" in
  run|test|package) ;;
  *) echo "usage: scripts/setup.sh run|test|package" >&2; exit 64 ;;
esac

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libgl-dev zlib1g-dev libtomlplusplus-dev
  libgtest-dev libbenchmark-dev
  fonts-dejavu-core fonts-ipafont-gothic
  valgrind clang libclang-rt-14-dev
  xvfb xauth x11-utils xdotool imagemagick libxcb-damage0-dev
  dvdauthor ffmpeg genisoimage libdvdnav-dev
  dpkg-dev file lintian appstream desktop-file-utils shared-mime-info man-db groff-base bash-completion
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
elif [[ $mode == package ]]; then
  build default
  cpack --config build/CPackConfig.cmake -B build
  version=$(./build/bin/kestrel --version | cut -d' ' -f2)
  deb=build/kestrel_${version}_$(dpkg --print-architecture).deb
  echo
  dpkg-deb --info "$deb"
  echo
  echo "$deb: install it with 'apt install ./$deb'"
else
  build default
  ctest --preset default -j "$jobs"
  build asan
  ctest --preset asan -j "$jobs"
fi
