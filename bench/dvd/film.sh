#!/usr/bin/env bash
# A disc of one film as whole processes (not part of the test run): a 60-second 1280 x 720
# film (ffmpeg's test pattern and a tone) behind the four numbered buttons of the example
# design, built by `kestrel dvd`. Prints the wall time, Kestrel's own CPU time (the kestrel
# process alone, without the tools it runs) against the wall time, and Kestrel's peak memory.
#
#   bash bench/dvd/film.sh            RUNS=n (default 3), SECONDS_LONG=n (default 60),
#                                     FORMAT=ntsc (default) or pal-wide, SUBTITLES=n (default 0)
#
# SUBTITLES=n gives the film a SubRip file of n cues (one or two lines, three seconds each,
# spread over its length) with --subtitles: Kestrel draws each cue (twice on a 16:9 title) while
# the build waits. A two-hour film's track has about 1,500:
#   SECONDS_LONG=7200 SUBTITLES=1500 RUNS=1 bash bench/dvd/film.sh
#
# Button 1 plays the film from its start, buttons 2 to 4 from chapters at a quarter, half and
# three quarters of it: one title, converted once. FORMAT=pal-wide makes a PAL 16:9 disc of
# the PAL 16:9 example and a 25 frames/s film (kept at its rate, a 16:9 title); the default an
# NTSC 4:3 disc of the example and a 30 frames/s film.
set -euo pipefail
cd "$(dirname "$0")/../.."

runs=${RUNS:-3}
length=${SECONDS_LONG:-60}
case ${FORMAT:-ntsc} in
  ntsc) design=examples/sample-menu.psd rate=30 ;;
  pal-wide) design=examples/sample-menu-pal-wide.psd rate=25 ;;
  *) echo "FORMAT is ntsc or pal-wide" >&2; exit 64 ;;
esac
source bench/dvd/common.sh

film=$work/film.mp4
ffmpeg -nostdin -v error -f lavfi -i "testsrc2=size=1280x720:rate=$rate:duration=$length" \
  -f lavfi -i "sine=frequency=440:duration=$length" -c:v libx264 -preset ultrafast -c:a aac -shortest "$film"

python3 - "$runs" "$kestrel" "$film" "$work/disc" "$length" "$design" "${SUBTITLES:-0}" "$work/film.srt" <<'PY'
import os, statistics, subprocess, sys, time
runs, kestrel, film, out = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
cues, srt = int(sys.argv[7]), sys.argv[8]
tick = os.sysconf("SC_CLK_TCK")
command = [kestrel, "dvd", "--quiet", sys.argv[6], out]
length = float(sys.argv[5])
command += ["--title", f"1:1={film}"]
for button in range(2, 5):
    command += ["--title", f"1:{button}={film}@{length * (button - 1) / 4:.3f}"]

def stamp(seconds):
    ms = int(round(seconds * 1000))
    return f"{ms // 3600000:02d}:{ms // 60000 % 60:02d}:{ms // 1000 % 60:02d},{ms % 1000:03d}"

if cues > 0:
    step = length / cues
    with open(srt, "w") as f:
        for i in range(cues):
            start = i * step
            text = f"Line {i + 1} of what they say," + ("\nand a second line, <i>in italics</i>" if i % 2 == 0 else "")
            f.write(f"{i + 1}\n{stamp(start)} --> {stamp(start + min(3.0, step * 0.8))}\n{text}\n\n")
    command += ["--subtitles", f"{film}={srt}:en"]

def own(pid):
    """The process's own CPU seconds (not its children's) and peak resident KiB, from /proc."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        cpu = (int(fields[11]) + int(fields[12])) / tick
        with open(f"/proc/{pid}/status") as f:
            peak = next(int(l.split()[1]) for l in f if l.startswith("VmHWM:"))
        return cpu, peak
    except (OSError, StopIteration, IndexError):
        return None

walls, shares, peaks = [], [], []
for _ in range(runs):
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    last = (0.0, 0)
    while process.poll() is None:
        seen = own(process.pid)
        if seen:
            last = seen
        time.sleep(0.05)
    wall = time.perf_counter() - start
    if process.returncode != 0:
        sys.exit(f"kestrel dvd failed with exit status {process.returncode}")
    walls.append(wall)
    shares.append(last[0] / wall)
    peaks.append(last[1])
print(f"{sys.argv[6]}, film: {length:.0f} s, {os.path.getsize(film) / 1e6:.1f} MB, four buttons"
      + (f", {cues} subtitle cues" if cues > 0 else "") + f"; {runs} runs")
print(f"load average: {open('/proc/loadavg').read().split()[:3]} on {os.cpu_count()} cores")
print(f"wall times:                   {', '.join(f'{w:.1f}' for w in walls)} s")
print(f"wall time (median):           {statistics.median(walls):.2f} s")
print(f"Kestrel's own CPU / wall:     {100 * statistics.median(shares):.1f} %")
print(f"Kestrel's peak memory:        {max(peaks) / 1024:.1f} MiB")
PY
