#!/usr/bin/env bash
# Builds skelbo2, makes a sample company directory in ./sample and runs the
# scale export there, in this terminal. Installs missing Debian packages first
# when run as root (see scripts/deps.sh).
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/deps.sh
BUILD=${BUILD_DIR:-build}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$BUILD"
SAMPLE=$PWD/sample
rm -rf "$SAMPLE"
"$BUILD"/tools/make_sample_company "$SAMPLE"
export SKELBO2_DRIVE_C="$SAMPLE/drive_c"
mkdir -p "$SKELBO2_DRIVE_C"
if [ -x "$BUILD/app/skelbo2" ]; then
  BIN=$(realpath "$BUILD/app/skelbo2")
  (cd "$SAMPLE" && "$BIN")
  echo
  echo "Scale import file: $SAMPLE/dibalrms/tx.txt"
  echo "Copy for DibalCOM: $SKELBO2_DRIVE_C/program files/dibalcom/tx.txt"
else
  echo "Sample company directory made in $SAMPLE; the scale export is not built yet."
fi
