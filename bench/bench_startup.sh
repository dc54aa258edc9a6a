#!/bin/bash
# Time of one short qvrun process: the PbSO4 neutron example of examples/pbso4
# with NCY 1, from the start of the process to its exit, by the Release build
# (or the qvrun that QVRUN names; QVRUN_BASE names a second one, to compare
# two builds side by side, run for run in turn). Each job is run twenty times
# from the same control file; prints the fastest and the median wall time
# (from the spawn to the end of the wait), the median CPU time (user +
# system), the median count of page faults and the largest resident memory,
# with the machine's load. The runs work in a fresh folder under /tmp, or under
# BENCH_DIR when it is set (a memory file system there, such as /dev/shm, leaves
# out the disk's own time: replacing the previous run's output files frees
# their blocks, which a file system mounted with online discard waits for;
# bench_file_replace measures that time alone). Each program's pages are first
# dropped from the page cache and one run not counted pages them in again, so
# that two builds are compared from the same state: the faults on a program's
# code depend on how its file came into the page cache (written by the linker
# or a copy, read by another program, or paged in by its own runs).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
qvrun="$(realpath "${QVRUN:-$root/build/release/bin/qvrun}")"
[ -x "$qvrun" ] || { echo "build qvrun first: cmake --build --preset release --target qvrun" >&2; exit 1; }
programs=("$qvrun")
if [ -n "${QVRUN_BASE:-}" ]; then programs=("$(realpath "$QVRUN_BASE")" "$qvrun"); fi
work="$(mktemp -d ${BENCH_DIR:+-p "$BENCH_DIR"})"
trap 'rm -rf "$work"' EXIT
cp "$root/examples/pbso4/pbso4.pcr" "$root/examples/pbso4/PBSO4.CWN" "$work"/
cd "$work"
awk 'prev ~ /^!NCY/ { $1 = "  1" } { print; prev = $0 }' pbso4.pcr > input.pcr
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "${RUNS:-20}" "${programs[@]}" <<'PY'
import os, re, shutil, statistics, sys, time
runs, programs = int(sys.argv[1]), sys.argv[2:]
figures = {p: [] for p in programs}

def run(program):
    shutil.copy("input.pcr", "pbso4.pcr")
    log = os.open("run.log", os.O_WRONLY | os.O_CREAT | os.O_TRUNC)
    start = time.perf_counter()
    pid = os.posix_spawn(program, [program, "pbso4"], os.environ, file_actions=[(os.POSIX_SPAWN_DUP2, log, 1)])
    _, status, usage = os.wait4(pid, 0)
    wall = time.perf_counter() - start
    os.close(log)
    if status != 0 or not re.search(r"CYCLE: *1\b", open("run.log", errors="replace").read()):
        sys.exit(f"{program}: the run did not make its cycle")
    return wall, usage

for program in programs:
    fd = os.open(program, os.O_RDONLY)
    os.fsync(fd)
    os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
    os.close(fd)
    run(program)
for _ in range(runs):
    for program in programs:
        wall, usage = run(program)
        figures[program].append((wall, usage.ru_utime + usage.ru_stime, usage.ru_minflt + usage.ru_majflt, usage.ru_maxrss))
for program, f in figures.items():
    walls = sorted(x[0] for x in f)
    print(f"{program}: qvrun PbSO4 NCY 1, {runs} runs: best {1000 * walls[0]:.1f} ms wall, "
          f"median {1000 * statistics.median(walls):.1f} ms wall, "
          f"CPU {1000 * statistics.median(x[1] for x in f):.1f} ms, "
          f"{statistics.median(x[2] for x in f):.0f} page faults, peak {max(x[3] for x in f) / 1024:.1f} MiB")
PY
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
