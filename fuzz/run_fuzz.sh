#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs each for FUZZ_SECONDS over its committed
# seed corpus fuzz/corpus/<target>/, two targets at a time. New inputs
# go to a scratch corpus in the build folder, so the committed seeds stay as
# they are; a failing input is kept in <build>/artifacts/<target>/ and the
# script fails.
#
#   fuzz/run_fuzz.sh                        every target, 30 s each
#   FUZZ_SECONDS=600 fuzz/run_fuzz.sh vat_ini key_expr
#
# Environment: FUZZ_SECONDS (30), FUZZ_BUILD_DIR (build-fuzz), FUZZ_NICE
# (niceness of the runs, 0), FUZZ_TIMEOUT (seconds one input may take before
# it counts as a hang, 10; more for runs at a low priority on a busy machine,
# where a starved process can stand still that long), FUZZ_JOBS (ninja's -j, 2),
# FUZZ_PARALLEL (targets run at the same time, 2).
set -euo pipefail
cd "$(dirname "$0")/.."

SECONDS_EACH=${FUZZ_SECONDS:-30}
BUILD=${FUZZ_BUILD_DIR:-build-fuzz}
case "$BUILD" in /*) ;; *) BUILD="$PWD/$BUILD" ;; esac  # the targets work in a folder of their own

CXX_FUZZ=${CXX_FUZZ:-$(command -v clang++-16 || command -v clang++)}
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
# The settings are the configure preset "fuzz" (CMakePresets.json); the
# compiler is whichever clang is installed.
cmake --preset fuzz -B "$BUILD" -DCMAKE_CXX_COMPILER="$CXX_FUZZ" "${launcher[@]}" >/dev/null
# Every target: the list fuzz/CMakeLists.txt writes when it is configured.
if [ $# -gt 0 ]; then TARGETS=("$@"); else mapfile -t TARGETS <"$BUILD/fuzz/targets.txt"; fi
ninja -C "$BUILD" -j"${FUZZ_JOBS:-2}" "${TARGETS[@]/%/_fuzz}"

# run_one TARGET: one target's run; its summary line goes to <build>/logs/TARGET.line.
run_one() {
  local t=$1
  local scratch="$BUILD/corpus/$t" artifacts="$BUILD/artifacts/$t/" log="$BUILD/logs/$t.log"
  mkdir -p "$scratch" "$artifacts" "$(dirname "$log")"
  local start status=0
  start=$(date +%s)
  # -timeout: an input that takes that long is a hang; -rss_limit_mb: so is one that eats memory.
  nice -n "${FUZZ_NICE:-0}" "$BUILD/fuzz/${t}_fuzz" -max_total_time="$SECONDS_EACH" -timeout="${FUZZ_TIMEOUT:-10}" \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts" "$scratch" "$PWD/fuzz/corpus/$t" \
    >"$log" 2>&1 || status=$?
  local took=$(( $(date +%s) - start ))
  local runs
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n1)
  runs=${runs:-0}
  printf '%-14s %12s %8s %10s %s\n' "$t" "$runs" "$took" "$(( runs / (took > 0 ? took : 1) ))" "$status" \
    >"$BUILD/logs/$t.line"
}

# FUZZ_PARALLEL targets at a time (2: one a core on the usual machine).
running=0
for t in "${TARGETS[@]}"; do
  if [ "$running" -ge "${FUZZ_PARALLEL:-2}" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  rm -f "$BUILD/logs/$t.line"
  run_one "$t" &
  running=$((running + 1))
done
wait || true

failed=()
printf '%-14s %12s %8s %10s\n' target executions seconds exec/s
for t in "${TARGETS[@]}"; do
  line="$BUILD/logs/$t.line"
  if [ -f "$line" ]; then read -r name runs took rate status <"$line"; else name=$t runs=0 took=0 rate=0 status=1; fi
  printf '%-14s %12s %8s %10s\n' "$name" "$runs" "$took" "$rate"
  if [ "$status" -ne 0 ]; then
    failed+=("$t")
    echo "  $t FAILED (exit $status); log $BUILD/logs/$t.log, input in $BUILD/artifacts/$t/" >&2
    grep -m5 -E 'ERROR|fuzz check failed|runtime error' "$BUILD/logs/$t.log" >&2 || true
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz targets failed: ${failed[*]}" >&2
  exit 1
fi
