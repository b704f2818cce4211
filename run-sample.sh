#!/usr/bin/env bash
# Builds skelbo2, makes a sample company directory in ./sample and runs the
# scale export there, in this terminal. Installs missing Debian packages first
# when run as root (see scripts/deps.sh).
#
# Only the program and the sample maker are built, in the folder build as
# ./test.sh configures it (the preset "default" in CMakePresets.json); ./test.sh
# then builds the tests there.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/deps.sh
BUILD=${BUILD_DIR:-build}
cmake --preset default -B "$BUILD" >/dev/null
ninja -C "$BUILD" skelbo2 make_sample_company
SAMPLE=$PWD/sample
rm -rf "$SAMPLE"
"$BUILD"/tools/make_sample_company "$SAMPLE"
export SKELBO2_DRIVE_C="$SAMPLE/drive_c"
mkdir -p "$SKELBO2_DRIVE_C"
BIN=$(realpath "$BUILD/app/skelbo2")
status=0
(cd "$SAMPLE" && "$BIN") || status=$?
echo
echo "Exit code: $status"
echo "Scale import file: $SAMPLE/dibalrms/tx.txt"
echo "Copy for DibalCOM: $SKELBO2_DRIVE_C/program files/dibalcom/tx.txt"
exit "$status"
