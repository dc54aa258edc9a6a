#!/bin/bash
# Builds the refinement program qvrun (optimised, in build/example) and runs
# the main job on the bundled example: the PbSO4 neutron pattern, or with the
# argument "xray" the X-ray pattern of the same sample; ends with the figures
# of the fit.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
case "${1:-neutron}" in
  neutron) kind="neutron" code=pbso4 data=PBSO4.CWN ;;
  xray) kind="X-ray" code=pbso4x data=PBSO4.XRA ;;
  *) echo "usage: bash scripts/run-example.sh [neutron|xray]" >&2; exit 2 ;;
esac
bash scripts/install-deps.sh build
# A build folder of its own, so that the presets' folders (build/release with
# its tests) are left as they are.
build=build/example
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUITE_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target qvrun -j "$(nproc)"
# The example is refined in a copy, so that the bundled control file stays the
# starting model: each run rewrites its control file with the refined values.
# The refinement goes in three stages, each starting from the values the last
# one wrote: scale, zero point and background; then the cell and the peak
# shape, widths and asymmetry; then the atom positions and displacements.
work=build/example-run/$code
rm -rf "$work"
mkdir -p "$work"
cp "examples/pbso4/$code.pcr" "examples/pbso4/$data" "$work"/
qvrun=$(pwd)/$build/bin/qvrun
stages=$(pwd)/examples/pbso4
apply=$(pwd)/examples/pbso4/apply-codes.awk
cd "$work"
titles=([1]="scale, zero point and background" [2]="the cell, peak shape, widths and asymmetry join"
        [3]="the atom positions and displacements join")
for stage in 1 2 3; do
  if [ "$stage" -gt 1 ]; then
    awk -f "$apply" "$stages/stage$stage.codes" "$code.pcr" > next.pcr
    mv next.pcr "$code.pcr"
    echo
  fi
  echo "=== Stage $stage: ${titles[$stage]}"
  "$qvrun" "$code" | tee "stage$stage.log"
done

# The figures of each stage from its screen output, those of the fit from the
# summary of the last stage.
echo
echo "=== The fit of PbSO4 to the $kind pattern"
for stage in 1 2 3; do
  cycles=$(grep -c "CYCLE:" "stage$stage.log" || true)
  if grep -q "Convergence reached at this CYCLE" "stage$stage.log"; then
    echo "Stage $stage: converged in $cycles cycles"
  else
    echo "Stage $stage: NOT converged: stopped at its limit of $cycles cycles (NCY in $code.pcr)"
  fi
done
# The summary gives the R-factors of the whole profile (not corrected for
# background) and the conventional ones, of the profile less its background,
# which each cycle prints.
awk '/R-factors \(not corrected for background\)/ { getline; split($0, w)
       printf "Rp %s %%, Rwp %s %% (not corrected for background), Rexp %s %%, chi2 %s\n", w[3], w[5], w[7], w[9] }
     /Conventional Rietveld R-factors/ { getline; split($0, w)
       printf "Rp %s %%, Rwp %s %% (conventional: background subtracted), Rexp %s %%\n", w[3], w[5], w[7]; exit }' \
  "$code.sum"
# a cell length with its standard deviation in units of its last decimal, as 8.46685(12)
awk 'function esd(v, s,  n) { n = length(v) - index(v, "."); return v "(" int(s * 10 ^ n + 0.5) ")" }
     /=> Cell parameters/ { getline a; getline b; getline c; split(a, x); split(b, y); split(c, z)
       print "Cell a = " esd(x[1], x[2]) ", b = " esd(y[1], y[2]) ", c = " esd(z[1], z[2]) " A"; exit }' "$code.sum"
echo
echo "Files in $work: $code.out (listing), $code.sum (summary), $code.prf (calculated profile),"
echo "${code}1.tdw (the refined structure for the 3-D structure viewer), $code.pcr (the control file"
echo "with the refined values)."
if [ "$kind" = neutron ]; then
  echo "The X-ray pattern of the same sample: bash scripts/run-example.sh xray"
fi
