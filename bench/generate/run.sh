#!/usr/bin/env bash
# Benchmark of Kestrel's main job as whole processes (not part of the test run):
#   kestrel   `kestrel generate --quiet DESIGN OUT` on the example design
#   pipeline  the same job done with ImageMagick's convert (bench/generate/im_pipeline.sh)
#   copy      reading the design and copying the finished outputs (cat + cp): the floor
# Prints the median wall and CPU times and the largest peak memory (max RSS of any one process)
# of each, and the ratios against the targets: kestrel at least 50 times faster than the
# pipeline, within 3 times the copy, under 40 MB.
#
#   bash bench/generate/run.sh [DESIGN]      RUNS=n (default 11), PIPELINE_RUNS=n (default 3)
#
# Installs Debian's imagemagick and python3 (for the timing) when missing, and builds kestrel
# when it is not built.
set -euo pipefail
cd "$(dirname "$0")/../.."

design=${1:-examples/sample-menu.psd}
runs=${RUNS:-11}
pipeline_runs=${PIPELINE_RUNS:-3}
kestrel=./build/bin/kestrel

source scripts/ensure-packages.sh
ensure_packages imagemagick python3
if [[ ! -x $kestrel ]]; then
  cmake --preset default >/dev/null
  cmake --build --preset default --target kestrel
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# measure RUNS COMMAND...: runs the command RUNS times in fresh processes and prints
# "median_wall_seconds median_cpu_seconds peak_kib" (cpu: user + system of all its processes,
# which a busy machine disturbs less than the wall time).
measure() {
  python3 - "$@" <<'PY'
import resource, statistics, subprocess, sys, time
runs = int(sys.argv[1]); command = sys.argv[2:]
walls, cpus = [], []
for _ in range(runs):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
    walls.append(time.perf_counter() - start)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpus.append(after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime)
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
print(f"{statistics.median(walls):.4f} {statistics.median(cpus):.4f} {peak}")
PY
}

# Outputs to copy: what kestrel writes.
"$kestrel" generate --quiet "$design" "$work/finished"

read -r k_wall k_cpu k_peak < <(measure "$runs" "$kestrel" generate --quiet "$design" "$work/kestrel")
read -r c_wall c_cpu c_peak < <(measure "$runs" bash -c \
  'cat "$1" >/dev/null && mkdir -p "$3" && cp "$2"/* "$3"/' copy "$design" "$work/finished" "$work/copy")
read -r p_wall p_cpu p_peak < <(measure "$pipeline_runs" bash bench/generate/im_pipeline.sh "$design" "$work/pipeline")

files=$(ls "$work/finished" | wc -l)
bytes=$(du -sb "$work/finished" | cut -f1)
echo "design: $design ($(stat -c %s "$design") bytes); outputs: $files files, $bytes bytes"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
python3 - "$k_wall" "$k_cpu" "$k_peak" "$c_wall" "$c_cpu" "$c_peak" "$p_wall" "$p_cpu" "$p_peak" <<'PY'
import sys
v = list(map(float, sys.argv[1:]))
rows = {"kestrel": v[0:3], "copy": v[3:6], "pipeline": v[6:9]}
print(f"{'':10} {'wall (s)':>10} {'cpu (s)':>10} {'peak (MiB)':>11}")
for name, (wall, cpu, peak) in rows.items():
    print(f"{name:10} {wall:10.4f} {cpu:10.4f} {peak / 1024:11.1f}")
k, c, p = rows["kestrel"], rows["copy"], rows["pipeline"]
print(f"pipeline / kestrel: wall {p[0] / k[0]:.1f}, cpu {p[1] / k[1]:.1f}  (target at least 50)")
print(f"kestrel / copy:     wall {k[0] / c[0]:.2f}, cpu {k[1] / c[1]:.2f}  (target at most 3)")
print(f"kestrel peak:       {k[2] / 1024:.1f} MiB  (target under 40)")
PY
