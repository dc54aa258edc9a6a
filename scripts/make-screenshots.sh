#!/bin/bash
# Remakes the README's pictures of the graphical programs, docs/screenshots/<program>.png:
# each program run on its example as the README's table says, driven by its event script
# docs/screenshots/<program>.events (offscreen; Overlatt on a private Xvfb server), its window
# grabbed and made small, in the tests' environment (the fonts of the package lists alone:
# cmake/test_environment.cmake). Builds what it needs in the release build (the tests on), on
# SUITE_JOBS jobs or all cores. The test Readme/ReadmeExample.* checks the pictures against the
# programs.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
jobs=${SUITE_JOBS:-$(nproc)}
cmake --preset release -DSUITE_BUILD_TESTS=ON >/dev/null
cmake --build --preset release --target examples_tests -j "$jobs"
SUITE_UPDATE_SCREENSHOTS=1 ctest --test-dir build/release -R '^Readme/' -j "$jobs" --output-on-failure
ls -l docs/screenshots/*.png
