#!/bin/bash
# Time of the README's main job: the three-stage refinement of the PbSO4
# neutron pattern (examples/pbso4) by the Release build of qvrun, from the
# starting control file to the converged files. Each stage is run five times
# from the same input; the fastest run (CPU time, user + system, and wall
# time) counts, since the machine may be shared. Prints the cycles of each
# stage and the total. Run by hand after building qvrun in build/release
# (or name another qvrun in QVRUN).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
qvrun="${QVRUN:-$root/build/release/refinement/console/qvrun}"  # QVRUN: another build to compare
[ -x "$qvrun" ] || { echo "build qvrun first: cmake --build --preset release --target qvrun" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$root/examples/pbso4/pbso4.pcr" "$root/examples/pbso4/PBSO4.CWN" "$work"/
cd "$work"
total_cpu=0 total_wall=0
for stage in 1 2 3; do
  if [ "$stage" -gt 1 ]; then
    awk -f "$root/scripts/apply-codes.awk" "$root/examples/pbso4/stage$stage.codes" pbso4.pcr > next.pcr
    mv next.pcr pbso4.pcr
  fi
  cp pbso4.pcr input.pcr
  best_cpu=1e9 best_wall=1e9
  for run in 1 2 3 4 5; do
    cp input.pcr pbso4.pcr
    times=$({ /usr/bin/time -f "%U %S %e" "$qvrun" pbso4 > stage.log; } 2>&1 | tail -1)
    cpu=$(echo "$times" | awk '{print $1 + $2}') wall=$(echo "$times" | awk '{print $3}')
    best_cpu=$(awk -v a="$cpu" -v b="$best_cpu" 'BEGIN{print (a < b) ? a : b}')
    best_wall=$(awk -v a="$wall" -v b="$best_wall" 'BEGIN{print (a < b) ? a : b}')
  done
  cycles=$(grep -c "CYCLE:" stage.log || true)
  echo "stage $stage: $cycles cycles, $best_cpu s CPU, $best_wall s wall (best of 5)"
  total_cpu=$(awk -v a="$total_cpu" -v b="$best_cpu" 'BEGIN{print a + b}')
  total_wall=$(awk -v a="$total_wall" -v b="$best_wall" 'BEGIN{print a + b}')
done
echo "three stages: $total_cpu s CPU, $total_wall s wall; $(grep -h 'Rwp' pbso4.sum | head -1)"
