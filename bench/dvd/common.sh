# The start that the disc benchmarks share, sourced from the checkout's root: python3, ffmpeg
# and dvdauthor installed when missing, kestrel built when it is not, `kestrel` its path and
# `work` a folder removed on exit.
source scripts/ensure-packages.sh
ensure_packages python3 ffmpeg dvdauthor
kestrel=./build/bin/kestrel
if [[ ! -x $kestrel ]]; then
  cmake --preset default >/dev/null
  cmake --build --preset default --target kestrel
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
