#!/usr/bin/env bash
# Builds skelbo2 with its tests and runs every test; then the whole unit test
# suite again under AddressSanitizer and UndefinedBehaviorSanitizer; then each
# fuzz target for a bounded time (FUZZ_SECONDS, 30 by default) over its seed
# corpus; then the Windows executable and its tests under Wine. Installs missing Debian packages first when run as root (see
# scripts/deps.sh).
#
# SKELBO2_TEST_STAGES picks stages (default "unit asan fuzz windows package").
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/deps.sh
bash scripts/check_layers.sh
STAGES=" ${SKELBO2_TEST_STAGES:-unit asan fuzz windows package} "
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
# Paths relative to the checkout, and the build folder's own path left out of
# the objects' keys, so that another clone of it reuses the cache.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
# Each stage's settings are its configure preset in CMakePresets.json; the
# folder given with -B is the preset's unless the environment names another.

if [[ $STAGES == *" unit "* ]]; then
  BUILD=${BUILD_DIR:-build}
  cmake --preset default -B "$BUILD" "${launcher[@]}" >/dev/null
  ninja -C "$BUILD"
  ctest --test-dir "$BUILD" --output-on-failure -j2
fi

if [[ $STAGES == *" asan "* ]]; then
  ASAN=${ASAN_BUILD_DIR:-build-asan}
  cmake --preset asan -B "$ASAN" "${launcher[@]}" >/dev/null
  ninja -C "$ASAN"
  # Left out: the end-to-end tests labelled fulldisk start the program with a
  # preload library in front of it (LD_PRELOAD) that puts a folder on a full
  # disk; AddressSanitizer's runtime must be the first library loaded and
  # refuses to start behind another one.
  ASAN_OPTIONS=abort_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1 \
  LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$ASAN" --output-on-failure -j2 -LE fulldisk
fi

if [[ $STAGES == *" fuzz "* ]]; then
  FUZZ_SECONDS=${FUZZ_SECONDS:-30} bash fuzz/run_fuzz.sh
fi

if [[ $STAGES == *" windows "* ]]; then
  # The Windows executable and its tests under Wine (skipped, saying so, where
  # the cross compiler and Wine cannot be installed).
  bash scripts/test-windows.sh
fi

if [[ $STAGES == *" package "* ]]; then
  # What a shop installs: the Debian package (unpacked into a scratch root,
  # its program run, its pages rendered, lintian) and the Windows zip.
  bash scripts/test-package.sh
fi
