#!/bin/bash
# Builds everything twice and runs every test in both builds on all cores:
# the optimised build that users run, then under AddressSanitizer and
# UndefinedBehaviorSanitizer (bounds checks on). Both builds are tested even
# when the first fails; the script fails when either does. SUITE_JOBS, when
# set, is the number of jobs instead (on a machine that others share).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/install-deps.sh
jobs=${SUITE_JOBS:-$(nproc)}
failed=()
for preset in release sanitize; do
  echo "=== $preset build"
  start=$SECONDS
  if cmake --preset "$preset" -DSUITE_BUILD_TESTS=ON >/dev/null && cmake --build --preset "$preset" -j "$jobs"; then
    echo "=== $preset build: $((SECONDS - start)) s; tests"
    start=$SECONDS
    # No test reads the run's own input: a program that waits for Enter reads its end.
    ctest --preset "$preset" -j "$jobs" </dev/null || failed+=("$preset tests")
    echo "=== $preset tests: $((SECONDS - start)) s"
  else
    failed+=("$preset build")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED: ${failed[*]}" >&2
  exit 1
fi
echo "All tests passed in the release and sanitize builds."
