#!/bin/bash
# Builds the suite (optimised) and runs the main job on the bundled example.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/install-deps.sh
cmake --preset release -DSUITE_BUILD_TESTS=OFF >/dev/null
cmake --build --preset release -j "$(nproc)"
# The example is refined in a copy, so that the bundled control file stays the
# starting model: the run rewrites its control file with the refined values.
work=build/example-run
rm -rf "$work"
mkdir -p "$work"
cp examples/pbso4/pbso4.pcr examples/pbso4/PBSO4.CWN "$work"/
cd "$work"
../release/refinement/console/qvrun pbso4
echo
echo "Results in $work: pbso4.out (listing), pbso4.sum (summary), pbso4.prf (calculated profile),"
echo "pbso4.pcr (the control file with the refined values)."
