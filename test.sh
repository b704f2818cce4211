#!/usr/bin/env bash
# Builds skelbo2 with its tests and runs every test. Installs missing Debian
# packages first when run as root (see scripts/deps.sh).
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/deps.sh
bash scripts/check_layers.sh
BUILD=${BUILD_DIR:-build}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKELBO2_BUILD_TESTS=ON -DSKELBO2_WERROR=ON >/dev/null
ninja -C "$BUILD"
ctest --test-dir "$BUILD" --output-on-failure -j2
# The Windows executable and its tests under Wine (skipped, saying so, where
# the cross compiler and Wine cannot be installed).
bash scripts/test-windows.sh
