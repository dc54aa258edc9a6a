#!/bin/bash
# Builds the suite (optimised) and runs the main job on the bundled example.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/install-deps.sh
cmake --preset release -DSUITE_BUILD_TESTS=OFF >/dev/null
cmake --build --preset release -j "$(nproc)"
# The example is refined in a copy, so that the bundled control file stays the
# starting model: each run rewrites its control file with the refined values.
# The refinement goes in three stages, each starting from the values the last
# one wrote: scale, zero point and background; then the cell and the peak
# shape, widths and asymmetry; then the atom positions and displacements.
work=build/example-run
rm -rf "$work"
mkdir -p "$work"
cp examples/pbso4/pbso4.pcr examples/pbso4/PBSO4.CWN "$work"/
qvrun=$(pwd)/build/release/refinement/console/qvrun
stages=$(pwd)/examples/pbso4
apply=$(pwd)/scripts/apply-codes.awk
cd "$work"
echo "=== Stage 1: scale, zero point and background"
"$qvrun" pbso4
titles=([2]="the cell, peak shape, widths and asymmetry join" [3]="the atom positions and displacements join")
for stage in 2 3; do
  awk -f "$apply" "$stages/stage$stage.codes" pbso4.pcr > next.pcr
  mv next.pcr pbso4.pcr
  echo
  echo "=== Stage $stage: ${titles[$stage]}"
  "$qvrun" pbso4
done
echo
echo "Results in $work: pbso4.out (listing), pbso4.sum (summary), pbso4.prf (calculated profile),"
echo "pbso4.pcr (the control file with the refined values)."
