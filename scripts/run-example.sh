#!/bin/bash
# Builds the suite (optimised) and runs the main job on the bundled example.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/install-deps.sh
cmake --preset release -DSUITE_BUILD_TESTS=OFF >/dev/null
cmake --build --preset release -j "$(nproc)"
if [ -x build/release/refinement/console/qvrun ]; then
  cd examples
  ../build/release/refinement/console/qvrun pbso4
else
  echo "The console refinement program qvrun is not built yet: the suite so far is its"
  echo "foundation: the run time, the GUI layer and the Lattix library, which 'bash scripts/test.sh' tests."
fi
