#!/usr/bin/env bash
# Benchmark of Kestrel's main job and start-up as whole processes (not part of the test run).
# Every figure is the median of runs made in one sitting, the commands taking turns (run 1 of
# each, then run 2 of each, ...), so that a change in the machine's load touches all alike:
#   generate   `kestrel generate --quiet DESIGN OUT` on the example design and on the full
#              design (all 13 buttons, 12 thumbnails; made by build/bin/make_bench_menu)
#   floor      reading the design and copying the finished outputs (cat + cp)
#   pipeline   the same job done with ImageMagick's convert (bench/generate/im_pipeline.sh)
#   version    `kestrel --version` against build/bin/startup_floor (QtCore only)
#   inspect    `kestrel inspect DESIGN` against the start-up floor plus in-process analysis
# then the in-process analysis (build/bin/bench_generate: raw, RLE, ZIP), the peak memory of
# generate and the number of shared objects that --version, inspect and the floor load. Each
# row shows the machine's 1-minute load average while it was measured (median over its runs);
# on a busy machine read the ratios and the CPU times rather than wall times.
#
#   bash bench/generate/run.sh            RUNS=n (default 15), PIPELINE_RUNS=n (default 3)
#
# Installs Debian's imagemagick and python3 when missing, and builds what it runs when it is
# not built (the default preset).
set -euo pipefail
cd "$(dirname "$0")/../.."

runs=${RUNS:-15}
pipeline_runs=${PIPELINE_RUNS:-3}
bin=./build/bin

source scripts/ensure-packages.sh
ensure_packages imagemagick python3 time
missing=()
for target in kestrel startup_floor make_bench_menu bench_generate; do
  [[ -x $bin/$target ]] || missing+=("$target")
done
if ((${#missing[@]})); then
  cmake --preset default >/dev/null
  cmake --build --preset default --target "${missing[@]}"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
example=examples/sample-menu.psd
full=$work/full-menu.psd
"$bin/make_bench_menu" "$full" rle
# The outputs the floor copies: what kestrel writes.
"$bin/kestrel" generate --quiet "$example" "$work/finished-example"
"$bin/kestrel" generate --quiet "$full" "$work/finished-full"

copy='cat "$1" >/dev/null && mkdir -p "$3" && cp "$2"/* "$3"/'
python3 - "$runs" "$pipeline_runs" "$work" "$bin" "$example" "$full" "$copy" <<'PY'
import json, os, resource, statistics, subprocess, sys, time

runs, pipeline_runs = int(sys.argv[1]), int(sys.argv[2])
work, bin_, example, full, copy = sys.argv[3:8]
kestrel = os.path.join(bin_, "kestrel")

def load():
    with open("/proc/loadavg") as f:
        return float(f.read().split()[0])

commands = {
    "generate example": [kestrel, "generate", "--quiet", example, f"{work}/out-example"],
    "generate full": [kestrel, "generate", "--quiet", full, f"{work}/out-full"],
    "floor example": ["bash", "-c", copy, "copy", example, f"{work}/finished-example", f"{work}/copy-example"],
    "floor full": ["bash", "-c", copy, "copy", full, f"{work}/finished-full", f"{work}/copy-full"],
    "pipeline example": ["bash", "bench/generate/im_pipeline.sh", example, f"{work}/pipeline-example"],
    "pipeline full": ["bash", "bench/generate/im_pipeline.sh", full, f"{work}/pipeline-full"],
    "kestrel --version": [kestrel, "--version"],
    "startup floor": [os.path.join(bin_, "startup_floor"), "--version"],
    "inspect example": [kestrel, "inspect", example],
    "inspect full": [kestrel, "inspect", full],
}
wall = {name: [] for name in commands}
cpu = {name: [] for name in commands}
loads = {name: [] for name in commands}
peak = {name: 0 for name in commands}

def run_once(name, command):
    loads[name].append(load())
    start = time.perf_counter()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    child.returncode = os.waitstatus_to_exitcode(status)
    wall[name].append(time.perf_counter() - start)
    if child.returncode != 0:
        sys.exit(f"{name}: exit status {child.returncode}")
    cpu[name].append(usage.ru_utime + usage.ru_stime)

# Peak memory through GNU time: a child's own maxrss would start at this Python's size, since
# the kernel keeps the larger of the forked and the executed process's peaks.
def peak_of(name, command):
    out = os.path.join(work, "peak")
    subprocess.run(["/usr/bin/time", "-f", "%M", "-o", out, *command],
                   stdout=subprocess.DEVNULL, check=True)
    with open(out) as f:
        peak[name] = int(f.read().split()[-1])

for round_ in range(runs):
    for name, command in commands.items():
        if name.startswith("pipeline") and round_ >= pipeline_runs:
            continue
        run_once(name, command)

for name, command in commands.items():
    peak_of(name, command)

def med(values):
    return statistics.median(values) if values else float("nan")

# In-process analysis: medians of repetitions reported by the benchmark program.
env = dict(os.environ, KESTREL_SOURCE_DIR=os.getcwd())
analysis_load = load()
report = json.loads(subprocess.run(
    [os.path.join(bin_, "bench_generate"), "--benchmark_filter=^Analyze/",
     "--benchmark_repetitions=9", "--benchmark_report_aggregates_only=true",
     "--benchmark_format=json"], env=env, check=True, capture_output=True, text=True).stdout)
analysis = {}
for b in report["benchmarks"]:
    if b.get("aggregate_name") == "median":
        scale = {"ms": 1e-3, "us": 1e-6, "ns": 1e-9, "s": 1.0}[b["time_unit"]]
        analysis[b["run_name"].split("/", 1)[1]] = (b["real_time"] * scale, b["cpu_time"] * scale)

cores = os.cpu_count()
print(f"machine: {cores} cores; runs: {runs} (pipeline {pipeline_runs}), medians")
for label, path in (("example", example), ("full", full)):
    files = os.listdir(f"{work}/finished-{label}")
    size = sum(os.path.getsize(f"{work}/finished-{label}/{f}") for f in files)
    print(f"design {label}: {path} ({os.path.getsize(path)} bytes); outputs: {len(files)} files, {size} bytes")
print()
print(f"{'':20} {'wall ms':>9} {'cpu ms':>9} {'peak MiB':>9} {'load':>6}")
for name in commands:
    print(f"{name:20} {med(wall[name]) * 1e3:9.2f} {med(cpu[name]) * 1e3:9.2f} "
          f"{peak[name] / 1024:9.1f} {med(loads[name]):6.2f}")
for name, (w, c) in analysis.items():
    print(f"{'analysis ' + name:20} {w * 1e3:9.2f} {c * 1e3:9.2f} {'':9} {analysis_load:6.2f}")

def ratio_line(text, value, target, ok):
    print(f"  {text:46} {value:9.2f}  (target {target}) {'met' if ok else 'NOT MET'}")

print()
print("targets (wall; cpu in brackets where the machine is busy):")
for d in ("example", "full"):
    g, f, p = (f"generate {d}", f"floor {d}", f"pipeline {d}")
    r = med(wall[g]) / med(wall[f])
    ratio_line(f"generate {d} / floor [cpu {med(cpu[g]) / med(cpu[f]):.2f}]", r, "at most 1.25", r <= 1.25)
    r = med(wall[p]) / med(wall[g])
    ratio_line(f"pipeline {d} / generate [cpu {med(cpu[p]) / med(cpu[g]):.1f}]", r, "at least 150", r >= 150)
r = med(wall["kestrel --version"]) / med(wall["startup floor"])
ratio_line(f"kestrel --version / start-up floor", r, "at most 1.2", r <= 1.2)
for d, key in (("example", "example"), ("full", "full-rle")):
    extra = (med(wall[f"inspect {d}"]) - med(wall["startup floor"])) * 1e3
    limit = analysis[key][0] * 1e3 if key in analysis else float("nan")
    ratio_line(f"inspect {d} - start-up floor (ms)", extra, f"at most analysis {limit:.2f} ms", extra <= limit)
for key, limit in (("full-raw", 5), ("full-rle", 5), ("full-zip", 10), ("full-zip-prediction", 10)):
    if key in analysis:
        ratio_line(f"analysis {key} (ms)", analysis[key][0] * 1e3, f"under {limit}", analysis[key][0] * 1e3 < limit)
for d in ("example", "full"):
    mib = peak[f"generate {d}"] / 1024
    ratio_line(f"peak memory of generate {d} (MiB)", mib, "at most 16", mib <= 16)

# What the dynamic loader starts for each: the headless commands need QtCore alone.
def loaded_objects(argv):
    env = dict(os.environ, LD_DEBUG="files")
    err = subprocess.run(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                         text=True, errors="replace").stderr
    return sum(1 for line in err.splitlines() if "calling init:" in line)
print("shared objects loaded: " + ", ".join(
    f"{name} {loaded_objects(commands[name])}"
    for name in ("kestrel --version", "inspect example", "startup floor")))
print(f"load average at the end: {open('/proc/loadavg').read().split()[0:3]}")
PY
