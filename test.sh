#!/usr/bin/env bash
# Builds skelbo2 with its tests and runs every test; then the unit tests and
# the end-to-end tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer; then each fuzz target briefly over its seed
# corpus (FUZZ_SECONDS, 10 by default here; fuzz/run_fuzz.sh alone runs 30 s
# each, longer with FUZZ_SECONDS); then the Windows executable and every test
# program of the Windows build under Wine; then the packages. Installs missing
# Debian packages first when run as root (see scripts/deps.sh). Prints each
# stage's time at the end.
#
# The tests each stage runs are a test preset of CMakePresets.json: "default"
# (every test of the Linux build), "asan", "wine".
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
# Each stage's settings are its configure preset in CMakePresets.json, its
# tests a test preset there, its folder the preset's (CTest 3.25 runs a test
# preset in its configure preset's folder, whatever --test-dir says).

# Each stage's time, printed at the end (also when a stage fails).
TIMES=()
stage() {
  local name=$1 start=$SECONDS status=0
  shift
  "$@" || status=$?
  TIMES+=("$(printf '%-8s %5d s%s' "$name" $((SECONDS - start)) "$([ $status = 0 ] || echo ' FAILED')")")
  [ $status = 0 ] || exit $status
}
report_times() {
  [ ${#TIMES[@]} -gt 0 ] || return 0
  echo "Stage times:"
  printf '  %s\n' "${TIMES[@]}"
}
trap report_times EXIT

unit_stage() {
  cmake --preset default "${launcher[@]}" >/dev/null
  ninja -C build
  ctest --preset default
}

asan_stage() {
  cmake --preset asan "${launcher[@]}" >/dev/null
  ninja -C build-asan
  ctest --preset asan
}

if [[ $STAGES == *" unit "* ]]; then stage unit unit_stage; fi
if [[ $STAGES == *" asan "* ]]; then stage asan asan_stage; fi
if [[ $STAGES == *" fuzz "* ]]; then
  # A short run a target; fuzz/run_fuzz.sh on its own runs them longer.
  export FUZZ_SECONDS=${FUZZ_SECONDS:-10}
  stage fuzz bash fuzz/run_fuzz.sh
fi
# The Windows executable and its tests under Wine (skipped, saying so, where
# the cross compiler and Wine cannot be installed).
if [[ $STAGES == *" windows "* ]]; then stage windows bash scripts/test-windows.sh; fi
# What a shop installs: the Debian package (unpacked into a scratch root, its
# program run, its pages rendered, lintian) and the Windows zip.
if [[ $STAGES == *" package "* ]]; then stage package bash scripts/test-package.sh; fi
