#!/bin/bash
# Remakes the README's pictures of the graphical programs, docs/screenshots/<program>.png:
# each program run on its example as the README's table says, driven by its event script
# docs/screenshots/<program>.events (offscreen; Overlatt on a private Xvfb server), its window
# grabbed and made small. Builds what it needs in the release build (the tests on). The test
# Readme/ReadmeExample.* checks the pictures against the programs.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
cmake --preset release -DSUITE_BUILD_TESTS=ON >/dev/null
cmake --build --preset release --target examples_tests -j "$(nproc)"
SUITE_UPDATE_SCREENSHOTS=1 ctest --test-dir build/release -R '^Readme/' -j "$(nproc)" --output-on-failure
ls -l docs/screenshots/*.png
