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
# Line tables only (-g1): backtraces keep their file and line, and the builds
# take about a quarter less time than with full debugging information.
LINES_ONLY="-O2 -g1 -DNDEBUG"

if [[ $STAGES == *" unit "* ]]; then
  BUILD=${BUILD_DIR:-build}
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKELBO2_BUILD_TESTS=ON -DSKELBO2_WERROR=ON \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$LINES_ONLY" "${launcher[@]}" >/dev/null
  ninja -C "$BUILD"
  ctest --test-dir "$BUILD" --output-on-failure -j2
fi

if [[ $STAGES == *" asan "* ]]; then
  # The test files themselves at -O0: they compile in half the time, and the
  # sanitizers watch the code under test, which keeps -O1.
  ASAN=${ASAN_BUILD_DIR:-build-asan}
  san="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
  cmake -S . -B "$ASAN" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKELBO2_BUILD_TESTS=ON -DSKELBO2_WERROR=ON \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DSKELBO2_TEST_COMPILE_OPTIONS=-O0 -DCMAKE_CXX_FLAGS="$san" \
    -DCMAKE_EXE_LINKER_FLAGS="$san" -DCMAKE_SHARED_LINKER_FLAGS="$san" "${launcher[@]}" >/dev/null
  ninja -C "$ASAN"
  # Left out: the end-to-end tests that put a folder on a full disk start the
  # program with a preload library in front of it (LD_PRELOAD);
  # AddressSanitizer's runtime must be the first library loaded and refuses to
  # start behind another one.
  ASAN_OPTIONS=abort_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1 \
  LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$ASAN" --output-on-failure -j2 -E 'E2eFullDiskTest|E2eEndRequestTest'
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
