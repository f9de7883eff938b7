#!/usr/bin/env bash
# Benchmark of Kestrel's main job as whole processes (not part of the test run):
#   kestrel   `kestrel generate --quiet DESIGN OUT` on the example design
#   pipeline  the same job done with ImageMagick's convert (bench/generate/im_pipeline.sh)
#   copy      reading the design and copying the finished outputs (cat + cp): the floor
# Prints the median wall time and the largest peak memory (max RSS of any one process) of
# each, and the ratios against the targets: kestrel at least 50 times faster than the
# pipeline, within 3 times the copy, under 40 MB.
#
#   bash bench/generate/run.sh [DESIGN]      RUNS=n (default 11), PIPELINE_RUNS=n (default 3)
#
# Installs Debian's imagemagick when it is missing and builds kestrel when it is not built.
set -euo pipefail
cd "$(dirname "$0")/../.."

design=${1:-examples/sample-menu.psd}
runs=${RUNS:-11}
pipeline_runs=${PIPELINE_RUNS:-3}
kestrel=./build/bin/kestrel

if ! dpkg-query -W -f='${Status}' imagemagick 2>/dev/null | grep -q 'install ok installed'; then
  echo "installing imagemagick"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends imagemagick
fi
if [[ ! -x $kestrel ]]; then
  cmake --preset default >/dev/null
  cmake --build --preset default --target kestrel
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# measure RUNS COMMAND...: runs the command RUNS times in fresh processes and prints
# "median_seconds peak_kib".
measure() {
  python3 - "$@" <<'PY'
import resource, statistics, subprocess, sys, time
runs = int(sys.argv[1]); command = sys.argv[2:]
times, peak = [], 0
for _ in range(runs):
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
    times.append(time.perf_counter() - start)
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
print(f"{statistics.median(times):.4f} {peak}")
PY
}

# Outputs to copy: what kestrel writes.
"$kestrel" generate --quiet "$design" "$work/finished"

read -r k_time k_peak < <(measure "$runs" "$kestrel" generate --quiet "$design" "$work/kestrel")
read -r c_time c_peak < <(measure "$runs" bash -c \
  'cat "$1" >/dev/null && mkdir -p "$3" && cp "$2"/* "$3"/' copy "$design" "$work/finished" "$work/copy")
read -r p_time p_peak < <(measure "$pipeline_runs" bash bench/generate/im_pipeline.sh "$design" "$work/pipeline")

files=$(ls "$work/finished" | wc -l)
bytes=$(du -sb "$work/finished" | cut -f1)
echo "design: $design ($(stat -c %s "$design") bytes); outputs: $files files, $bytes bytes"
printf '%-10s %12s %12s\n' "" "median (s)" "peak (MiB)"
printf '%-10s %12.4f %12.1f\n' kestrel "$k_time" "$(awk "BEGIN { print $k_peak / 1024 }")"
printf '%-10s %12.4f %12.1f\n' copy "$c_time" "$(awk "BEGIN { print $c_peak / 1024 }")"
printf '%-10s %12.4f %12.1f\n' pipeline "$p_time" "$(awk "BEGIN { print $p_peak / 1024 }")"
python3 - "$k_time" "$c_time" "$p_time" "$k_peak" <<'PY'
import sys
k, c, p, peak = map(float, sys.argv[1:])
print(f"pipeline / kestrel = {p / k:.1f}  (target at least 50)")
print(f"kestrel / copy     = {k / c:.2f}  (target at most 3)")
print(f"kestrel peak       = {peak / 1024:.1f} MiB  (target under 40)")
PY
