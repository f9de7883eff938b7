#!/usr/bin/env bash
# The whole disc for the example design with placeholder titles, as whole processes (not part
# of the test run):
#   disc   `kestrel dvd --placeholder-titles DESIGN OUT`: Kestrel and the tools it runs
#   kit    `kestrel dvd --kit-only ...`: Kestrel's own work (analysis, assets, pictures, files)
#   tools  `sh OUT/kit/build.sh`: ffmpeg, spumux and dvdauthor alone, from the kit
# Prints the median wall and CPU times (CPU: user + system of the process and all its
# children) and Kestrel's share of the disc.
#
#   bash bench/dvd/run.sh [DESIGN]      RUNS=n (default 5), PAGES=n (default 1)
#
# Installs python3 (for the timing) when missing, and builds kestrel when it is not built.
set -euo pipefail
cd "$(dirname "$0")/../.."

design=${1:-examples/sample-menu.psd}
runs=${RUNS:-5}
pages=${PAGES:-1}
source bench/dvd/common.sh

page_args=()
for ((i = 0; i < pages; i++)); do
  page_args+=("$design")
done

# measure RUNS COMMAND...: prints "median_wall_seconds median_cpu_seconds".
measure() {
  python3 - "$@" <<'PY'
import resource, statistics, subprocess, sys, time
runs = int(sys.argv[1]); command = sys.argv[2:]
walls, cpus = [], []
for _ in range(runs):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    walls.append(time.perf_counter() - start)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpus.append(after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime)
print(f"{statistics.median(walls):.3f} {statistics.median(cpus):.3f}")
PY
}

read -r d_wall d_cpu < <(measure "$runs" "$kestrel" dvd --quiet --placeholder-titles "${page_args[@]}" "$work/disc")
read -r k_wall k_cpu < <(measure "$runs" "$kestrel" dvd --quiet --kit-only --placeholder-titles "${page_args[@]}" "$work/kit")
read -r t_wall t_cpu < <(measure "$runs" sh "$work/kit/kit/build.sh")

echo "design: $design, $pages page(s), placeholder titles; $runs runs each"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
python3 - "$d_wall" "$d_cpu" "$k_wall" "$k_cpu" "$t_wall" "$t_cpu" <<'PY'
import sys
d_wall, d_cpu, k_wall, k_cpu, t_wall, t_cpu = map(float, sys.argv[1:])
print(f"{'':8} {'wall (s)':>9} {'cpu (s)':>9}")
for name, wall, cpu in (("disc", d_wall, d_cpu), ("kit", k_wall, k_cpu), ("tools", t_wall, t_cpu)):
    print(f"{name:8} {wall:9.3f} {cpu:9.3f}")
print(f"Kestrel's share of the disc: wall {100 * k_wall / d_wall:.1f} %, cpu {100 * k_cpu / d_cpu:.1f} %")
print(f"the tools' share:            wall {100 * t_wall / d_wall:.1f} %, cpu {100 * t_cpu / d_cpu:.1f} %")
PY
