#!/bin/bash
# Time of the plotters on a pattern of 100,000 points (seven sharp peaks over a noisy
# background, every point drawn with its marker and the line through them): lumeo-2006 and lumeo
# started on it, drawing it and ending, and one redraw of it. Each program is driven by the kit's
# event script on the offscreen platform: a script that opens the pattern and ends (open, draw and
# exit), one that redraws it and grabs the window N times (lumeo-2006: Focus Y limits; lumeo: the
# Y scale square root and back to linear, one redraw each), and one that only grabs the window N
# times; a redraw is the difference of the last two over N, the grab's own time (the picture
# written as PNG) left out. The script's lines follow each other with no pause
# (GUI_EVENT_SCRIPT_STEP=0), so that a redraw shorter than the script's usual step is timed too. Runs the Release build's programs (or those LUMEO_2006 and LUMEO
# name); LUMEO_2006_BASE and LUMEO_BASE name second ones, to compare two builds side by side,
# run for run in turn. Prints the median wall time from the spawn to the end of the wait and the
# median CPU time (user + system) of RUNS runs (3) of each script, N redraws (20).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
new_2006="$(realpath "${LUMEO_2006:-$root/build/release/bin/lumeo-2006}")"
new_lumeo="$(realpath "${LUMEO:-$root/build/release/bin/lumeo}")"
for p in "$new_2006" "$new_lumeo"; do
  [ -x "$p" ] || { echo "build the plotters first: cmake --build --preset release --target lumeo-2006 lumeo" >&2; exit 1; }
done
plotters_2006=("$new_2006")
plotters_lumeo=("$new_lumeo")
if [ -n "${LUMEO_2006_BASE:-}" ]; then plotters_2006=("$(realpath "$LUMEO_2006_BASE")" "$new_2006"); fi
if [ -n "${LUMEO_BASE:-}" ]; then plotters_lumeo=("$(realpath "$LUMEO_BASE")" "$new_lumeo"); fi
work="$(mktemp -d ${BENCH_DIR:+-p "$BENCH_DIR"})"
trap 'rm -rf "$work"' EXIT
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$work" "${RUNS:-3}" "${REDRAWS:-20}" "${#plotters_2006[@]}" "${plotters_2006[@]}" "${plotters_lumeo[@]}" <<'PY'
import math, os, random, statistics, sys, time
work, runs, redraws, count = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
plotters_2006, plotters_lumeo = sys.argv[5:5 + count], sys.argv[5 + count:]
os.chdir(work)
points = 100000
random.seed(1)
with open("pattern.xy", "w") as f:
    f.write("! WAVE = 1.5406\n")
    for i in range(points):
        x = 5 + i * 145.0 / (points - 1)
        y = 200 + sum(3000 * math.exp(-((x - c) / 0.2) ** 2) for c in (20, 35.3, 47.1, 63.2, 88.8, 101.5, 120.2))
        f.write("%.5f %.3f\n" % (x, y + random.gauss(0, 10)))
for folder in ("home/suite", "lumeo"):
    os.makedirs(folder, exist_ok=True)
# lumeo holds 100,000 points with arrays set larger than its default, and ends without asking.
with open("lumeo/lumeo.set", "w") as f:
    f.write("[MAIN WINDOW POSITION AND SIZE]\n     0.100  0.100  0.800  0.800\n\n"
            "[DIMENSIONS OF ARRAYS]\n Max_Patterns =       15\n Max_Points   =   120000\n Max_Refl     =     6000\n\n"
            "[OPTIONS]\nskip_exit_message      = y\n\n")
    for title in ("COMMAND LINE DEFAULT FORMATS", "BACKGROUND SCREEN", "FRAME WIDTH", "RUN PROGRAMS",
                  "SYSTEM APPLICATIONS", "WEB SITES", "AFTER QUARVEL RUN"):
        f.write(f"[{title}]\n\n")

grab = f"grab window 0 {work}/window.png\n"
kinds = {
    "lumeo-2006": dict(
        start="timeout 300\nwait window 0\nbutton \"Loading preferences file\" 1\n", end="close window 0\nwait exit\n",
        redraw=["command 0 40021\n"],
        env={"HOME": f"{work}/home", "QUARVEL": f"{work}/home/suite"}),
    "lumeo": dict(
        start="timeout 300\nwait window 0\n", end="command 0 16385\nwait exit\n",
        redraw=["command 0 304\n", "command 0 302\n"],
        env={"HOME": f"{work}/lumeo", "LUMEO": f"{work}/lumeo"}),
}
for name, k in kinds.items():
    k["scripts"] = {
        "open": k["start"] + k["end"],
        "redraw": k["start"] + "".join(k["redraw"][i % len(k["redraw"])] + grab for i in range(redraws)) + k["end"],
        "grab": k["start"] + grab * redraws + k["end"],
    }
    for script, text in k["scripts"].items():
        with open(f"{name}.{script}.txt", "w") as f:
            f.write(text)

def run(program, name, script):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", GUI_EVENT_SCRIPT=f"{work}/{name}.{script}.txt",
               GUI_EVENT_SCRIPT_STEP="0", **kinds[name]["env"])
    log = os.open("run.log", os.O_WRONLY | os.O_CREAT | os.O_TRUNC)
    start = time.perf_counter()
    pid = os.posix_spawn(program, [program, f"{work}/pattern.xy"], env,
                         file_actions=[(os.POSIX_SPAWN_DUP2, log, 1), (os.POSIX_SPAWN_DUP2, log, 2)])
    _, status, usage = os.wait4(pid, 0)
    wall = time.perf_counter() - start
    os.close(log)
    if status != 0:
        sys.exit(f"{program} {script}: the run failed:\n" + open("run.log", errors="replace").read())
    return wall, usage.ru_utime + usage.ru_stime

for name, programs in (("lumeo-2006", plotters_2006), ("lumeo", plotters_lumeo)):
    figures = {(p, s): [] for p in programs for s in kinds[name]["scripts"]}
    for p in programs:
        run(p, name, "open")  # pages the program in
    for _ in range(runs):
        for script in kinds[name]["scripts"]:
            for p in programs:
                figures[(p, script)].append(run(p, name, script))
    print(f"{name}, a pattern of {points} points, {runs} runs, {redraws} redraws:")
    for p in programs:
        median = {s: [statistics.median(x[i] for x in figures[(p, s)]) for i in (0, 1)] for s in kinds[name]["scripts"]}
        redraw = [(median["redraw"][i] - median["grab"][i]) / redraws for i in (0, 1)]
        print(f"  {p}: open, draw and exit {1000 * median['open'][0]:.0f} ms wall (CPU {1000 * median['open'][1]:.0f} ms), "
              f"one redraw {1000 * redraw[0]:.1f} ms wall (CPU {1000 * redraw[1]:.1f} ms)")
PY
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
