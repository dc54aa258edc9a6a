#!/bin/bash
# Builds the refinement program qvrun (optimised) and runs the main job on the
# bundled example; ends with the figures of the fit.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/install-deps.sh
cmake --preset release -DSUITE_BUILD_TESTS=OFF >/dev/null
cmake --build --preset release --target qvrun -j "$(nproc)"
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
titles=([1]="scale, zero point and background" [2]="the cell, peak shape, widths and asymmetry join"
        [3]="the atom positions and displacements join")
for stage in 1 2 3; do
  if [ "$stage" -gt 1 ]; then
    awk -f "$apply" "$stages/stage$stage.codes" pbso4.pcr > next.pcr
    mv next.pcr pbso4.pcr
    echo
  fi
  echo "=== Stage $stage: ${titles[$stage]}"
  "$qvrun" pbso4 | tee "stage$stage.log"
done

# The figures of each stage from its screen output, those of the fit from the
# summary of the last stage.
echo
echo "=== The fit of PbSO4 to the neutron pattern"
for stage in 1 2 3; do
  cycles=$(grep -c "CYCLE:" "stage$stage.log" || true)
  if grep -q "Convergence reached at this CYCLE" "stage$stage.log"; then
    echo "Stage $stage: converged in $cycles cycles"
  else
    echo "Stage $stage: NOT converged: stopped at its limit of $cycles cycles (NCY in pbso4.pcr)"
  fi
done
awk '/R-factors \(not corrected for background\)/ { getline; print "Rp " $3 " %, Rwp " $5 " %, Rexp " $7 " %, chi2 " $9; exit }' pbso4.sum
# a cell length with its standard deviation in units of its last decimal, as 8.46685(12)
awk 'function esd(v, s,  n) { n = length(v) - index(v, "."); return v "(" int(s * 10 ^ n + 0.5) ")" }
     /=> Cell parameters/ { getline a; getline b; getline c; split(a, x); split(b, y); split(c, z)
       print "Cell a = " esd(x[1], x[2]) ", b = " esd(y[1], y[2]) ", c = " esd(z[1], z[2]) " A"; exit }' pbso4.sum
echo
echo "Files in $work: pbso4.out (listing), pbso4.sum (summary), pbso4.prf (calculated profile),"
echo "pbso41.tdw (the refined structure for the 3-D structure viewer), pbso4.pcr (the control file"
echo "with the refined values). The X-ray pattern of the same sample refines the same way:"
echo "examples/pbso4/pbso4x.pcr with PBSO4.XRA, then the same stage files."
