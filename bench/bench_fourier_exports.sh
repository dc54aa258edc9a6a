#!/bin/bash
# Time of fourier runs, which write the map's exports (.vts, .pgrid, .bin, .pdb) in every run:
# the 64 x 32 x 32 map of PbSO4 from the reflection file that qvrun writes with Fou = 2 from
# examples/pbso4 (no cycles), synthesised from the A and B of the reflections, and the same on
# a 256 x 128 x 128 grid that a Grid line asks for (67 MB of .vts). Runs the Release build's
# fourier (or the one FOURIER names); FOURIER_BASE names a second one, to compare two builds
# side by side, run for run in turn, and checks that both write the same files byte for byte.
# Prints per case the fastest and the median wall time from the spawn to the end of the wait, the
# median CPU time (user + system) and the sizes of the files. The runs work in a fresh folder
# under /tmp, or under BENCH_DIR when it is set (a memory file system there, such as /dev/shm,
# leaves out the disk's own time).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
fourier="$(realpath "${FOURIER:-$root/build/release/bin/fourier}")"
qvrun="$(realpath "${QVRUN:-$root/build/release/bin/qvrun}")"
for p in "$fourier" "$qvrun"; do
  [ -x "$p" ] || { echo "build fourier and qvrun first: cmake --build --preset release --target fourier qvrun" >&2; exit 1; }
done
programs=("$fourier")
if [ -n "${FOURIER_BASE:-}" ]; then programs=("$(realpath "$FOURIER_BASE")" "$fourier"); fi
work="$(mktemp -d ${BENCH_DIR:+-p "$BENCH_DIR"})"
trap 'rm -rf "$work"' EXIT
cp "$root/examples/pbso4/pbso4.pcr" "$root/examples/pbso4/PBSO4.CWN" "$work"/
cd "$work"
# Fou = 2 on the output-flag line and no cycles.
awk 'prev ~ /^!Ipr/ { $10 = 2 } prev ~ /^!NCY/ { $1 = 0 } { print; prev = $0 }' pbso4.pcr > input.pcr
mv input.pcr pbso4.pcr
"$qvrun" pbso4 > qvrun.log 2>&1 || { echo "qvrun failed on the PbSO4 example" >&2; exit 1; }
[ -s pbso4.fou ] || { echo "qvrun wrote no reflection file" >&2; exit 1; }
cat > pbso4.inp <<'INP'
Titl  PbSO4 D1A neutron: the reflections of the starting model
Cell      8.4800    5.3980    6.9580   90.0000   90.0000   90.0000
Atom  Pb       0.18820   0.25000   0.16700   1.00000
Atom  S        0.06300   0.25000   0.68600   1.00000
Atom  O1      -0.09500   0.25000   0.60000   1.00000
Atom  O2       0.18100   0.25000   0.54300   1.00000
Atom  O3       0.08500   0.02600   0.80600   1.00000
Spgr P n m a
Fourier aabb
File  fou pbso4.fou
Form    h k l a b
List   dist  0.6  2.6
File   bin
Scan   5
End
INP
sed 's/^End$/Grid 256 128 128\nEnd/' pbso4.inp > large.inp
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "${RUNS:-10}" "${programs[@]}" <<'PY'
import filecmp, os, shutil, statistics, sys, time
runs, programs = int(sys.argv[1]), sys.argv[2:]
cases = [("pbso4", "PbSO4, grid 64 x 32 x 32"), ("large", "PbSO4, grid 256 x 128 x 128")]
exports = [".vts", ".pgrid", ".bin", ".pdb"]

def run(program, case):
    log = os.open("run.log", os.O_WRONLY | os.O_CREAT | os.O_TRUNC)
    start = time.perf_counter()
    pid = os.posix_spawn(program, [program, case], os.environ, file_actions=[(os.POSIX_SPAWN_DUP2, log, 1)])
    _, status, usage = os.wait4(pid, 0)
    wall = time.perf_counter() - start
    os.close(log)
    if status != 0 or "Fourier Program finished OK" not in open(case + ".fout", errors="replace").read():
        sys.exit(f"{program} {case}: the run failed")
    return wall, usage.ru_utime + usage.ru_stime

for case, title in cases:
    figures = {p: [] for p in programs}
    for k, program in enumerate(programs):
        run(program, case)  # pages the program and the files in
        for e in exports:
            shutil.copy(case + e, f"{case}.{k}{e}")
    for e in exports:
        if len(programs) == 2 and not filecmp.cmp(f"{case}.0{e}", f"{case}.1{e}", shallow=False):
            sys.exit(f"{case}{e}: the two programs write different files")
    for _ in range(runs):
        for program in programs:
            figures[program].append(run(program, case))
    sizes = ", ".join(f"{e} {os.path.getsize(case + e) / 1e6:.2f} MB" for e in exports)
    print(f"{title} ({sizes}), {runs} runs:")
    for program, f in figures.items():
        walls = sorted(x[0] for x in f)
        print(f"  {program}: best {1000 * walls[0]:.1f} ms wall, median {1000 * statistics.median(walls):.1f} ms wall, "
              f"CPU {1000 * statistics.median(x[1] for x in f):.1f} ms")
if len(programs) == 2:
    print("the two programs wrote the same files byte for byte")
PY
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
