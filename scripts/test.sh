#!/bin/bash
# Builds everything under AddressSanitizer and UndefinedBehaviorSanitizer
# (bounds checks on) and runs every test on all cores.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
cmake --preset sanitize
cmake --build --preset sanitize -j "$jobs"
ctest --preset sanitize -j "$jobs"
