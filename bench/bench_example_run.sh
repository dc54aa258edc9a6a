#!/bin/bash
# Time of the README's main job: the three-stage refinement of the PbSO4
# neutron pattern (examples/pbso4) by the Release build of qvrun, from the
# starting control file to the converged files. Each stage is run five times
# from the same input; the fastest run (CPU time, user + system, and wall
# time) counts, since the machine may be shared. Prints the cycles of each
# stage and the total. Run by hand after building qvrun in build/release
# (or name another qvrun in QVRUN). The stages work in a fresh folder under
# /tmp, or under BENCH_DIR when it is set (see bench_startup.sh).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
qvrun="$(realpath "${QVRUN:-$root/build/release/bin/qvrun}")"  # QVRUN: another build to compare
[ -x "$qvrun" ] || { echo "build qvrun first: cmake --build --preset release --target qvrun" >&2; exit 1; }
work="$(mktemp -d ${BENCH_DIR:+-p "$BENCH_DIR"})"
trap 'rm -rf "$work"' EXIT
cp "$root/examples/pbso4/pbso4.pcr" "$root/examples/pbso4/PBSO4.CWN" "$work"/
cd "$work"
total_cpu=0 total_wall=0
# Runs the program with its standard output sent to a file; prints its CPU
# time (user + system) and wall time in seconds, to the microsecond.
timer='
import os, sys, time
log = os.open(sys.argv[3], os.O_WRONLY | os.O_CREAT | os.O_TRUNC)
start = time.perf_counter()
pid = os.posix_spawn(sys.argv[1], sys.argv[1:3], os.environ, file_actions=[(os.POSIX_SPAWN_DUP2, log, 1)])
_, status, usage = os.wait4(pid, 0)
wall = time.perf_counter() - start
if status != 0: sys.exit(f"{sys.argv[1]} failed")
print(f"{usage.ru_utime + usage.ru_stime:.6f} {wall:.6f}")
'
for stage in 1 2 3; do
  if [ "$stage" -gt 1 ]; then
    awk -f "$root/examples/pbso4/apply-codes.awk" "$root/examples/pbso4/stage$stage.codes" pbso4.pcr > next.pcr
    mv next.pcr pbso4.pcr
  fi
  cp pbso4.pcr input.pcr
  best_cpu=1e9 best_wall=1e9
  for run in 1 2 3 4 5; do
    cp input.pcr pbso4.pcr
    times=$(python3 -c "$timer" "$qvrun" pbso4 stage.log)
    cpu=${times% *} wall=${times#* }
    best_cpu=$(awk -v a="$cpu" -v b="$best_cpu" 'BEGIN{print (a < b) ? a : b}')
    best_wall=$(awk -v a="$wall" -v b="$best_wall" 'BEGIN{print (a < b) ? a : b}')
  done
  cycles=$(grep -c "CYCLE:" stage.log || true)
  printf 'stage %s: %s cycles, %.3f s CPU, %.3f s wall (best of 5)\n' "$stage" "$cycles" "$best_cpu" "$best_wall"
  total_cpu=$(awk -v a="$total_cpu" -v b="$best_cpu" 'BEGIN{print a + b}')
  total_wall=$(awk -v a="$total_wall" -v b="$best_wall" 'BEGIN{print a + b}')
done
printf 'three stages: %.3f s CPU, %.3f s wall; %s\n' "$total_cpu" "$total_wall" "$(grep -h 'Rwp' pbso4.sum | head -1)"
