#!/usr/bin/env bash
# The Windows stage: cross-builds skelbo2.exe and the tests that run on
# Windows with mingw-w64 (cmake/mingw-w64.cmake), and runs them under Wine in
# a private prefix made in a temporary folder for this run alone; its Wine
# server is started before the tests and stopped after them.
#
# Runs the tests labelled wine (skelbo2_test ... LABELS unit wine): the Env
# contract tests (the same source as on Linux: sharing, locks, names,
# programs, with other stations as real Windows processes), the key tables,
# the table engine, the console model, field entry, the viewer, the scale
# export, the log-in stations (nine at once, a tenth turned away); and
# skelbo2.exe itself once in tmux on a sample company.
#
# Skipped, with a message, only when the cross compiler or Wine is missing and
# cannot be installed (scripts/deps.sh --windows). Called by ./test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
start=$(date +%s)

if ! bash scripts/deps.sh --windows; then
  echo "Windows stage skipped: mingw-w64 and Wine are not installed and cannot be installed here."
  exit 0
fi
WINE64=/usr/lib/wine/wine64
[ -x "$WINE64" ] || WINE64=$(command -v wine64 || command -v wine)

BUILD=${BUILD_WIN_DIR:-build-win}
LINUX_BUILD=${BUILD_DIR:-build}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
# The settings (the toolchain file among them) are the configure preset
# "windows" in CMakePresets.json.
cmake --preset windows -B "$BUILD" "${launcher[@]}" >/dev/null
# In the cross build each test is one executable of the same name.
mapfile -t TESTS < <(ctest --test-dir "$BUILD" -N -L wine | sed -n 's/^ *Test *#[0-9]*: //p')
[ ${#TESTS[@]} -gt 0 ] || { echo "FAILED: no test is labelled wine"; exit 1; }
ninja -C "$BUILD" skelbo2 "${TESTS[@]}"

# The private prefix and its server.
TMP=$(mktemp -d "${TMPDIR:-/tmp}/skelbo2-wine-XXXXXX")
export WINEPREFIX="$TMP/prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
TMUX_SOCKET="$TMP/tmux.sock"
cleanup() {
  tmux -S "$TMUX_SOCKET" kill-server 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  rm -rf "$TMP"
}
trap cleanup EXIT
mkdir -p "$WINEPREFIX"
wineserver -p
wineboot -i >/dev/null 2>&1

# Left out on Windows: two table tests read the table file from outside while
# the program holds it for sole use, which Windows refuses to every reader.
export GTEST_FILTER="-TableTest.NoLiveRecordsMeansTheEndAndAReplaceThereIsIgnored:TableTest.WriteBackHappensBeforeMovesAndUnlock"
ctest --test-dir "$BUILD" -L wine --output-on-failure -j2
unset GTEST_FILTER

# skelbo2.exe in a terminal, on a sample company; the same company run by the
# Linux program gives the bytes TX.TXT must hold.
if ! command -v tmux >/dev/null; then
  echo "Windows end-to-end run skipped: tmux is not installed."
else
  ninja -C "$LINUX_BUILD" skelbo2 make_sample_company >/dev/null
  tmuxc() { tmux -S "$TMUX_SOCKET" -f /dev/null "$@"; }
  # run_station NAME FOLDER COMMAND...: the program in an 80 x 25 terminal; it
  # shows the viewer, whose bottom row is checked, then Esc ends it.
  run_station() {
    local name=$1 folder=$2
    shift 2
    tmuxc new-session -d -s "$name" -x 80 -y 25 \
      "cd '$folder' && $* ; echo \$? > '$TMP/$name.exit'; sleep 600"
    local row=""
    for _ in $(seq 1 600); do
      row=$(tmuxc capture-pane -p -t "$name" | sed -n 25p)
      case $row in *Esc-Wyjscie*) break ;; esac
      sleep 0.1
    done
    echo "$name viewer's bottom row: $row"
    case $row in *Esc-Wyjscie*) ;; *) tmuxc capture-pane -p -t "$name"; echo "FAILED: $name shows no viewer"; return 1 ;; esac
    tmuxc send-keys -t "$name" Escape
    for _ in $(seq 1 300); do [ -s "$TMP/$name.exit" ] && break; sleep 0.1; done
    [ "$(cat "$TMP/$name.exit" 2>/dev/null)" = 0 ] || { tmuxc capture-pane -p -t "$name"; echo "FAILED: $name did not end with 0"; return 1; }
    tmuxc capture-pane -p -t "$name" > "$TMP/$name.screen"
  }
  "$LINUX_BUILD"/tools/make_sample_company "$TMP/linux" >/dev/null
  cp -r "$TMP/linux" "$TMP/windows"
  mkdir -p "$TMP/linux/drive_c"
  run_station linux "$TMP/linux" env TERM=xterm-256color LANG=C.UTF-8 SKELBO2_DRIVE_C="$TMP/linux/drive_c" \
    "$(realpath "$LINUX_BUILD/app/skelbo2")"
  run_station windows "$TMP/windows" "$WINE64" "$(realpath "$BUILD/app/skelbo2.exe")"
  want=$(find "$TMP/linux" -maxdepth 2 -ipath '*dibalrms/tx.txt' | head -1)
  got=$(find "$TMP/windows" -maxdepth 2 -ipath '*dibalrms/tx.txt' | head -1)
  copy=$(find "$WINEPREFIX/drive_c" -maxdepth 3 -ipath '*program files/dibalcom/tx.txt' | head -1)
  [ -n "$want" ] && [ -s "$want" ] || { echo "FAILED: the Linux run wrote no TX.TXT"; exit 1; }
  cmp "$want" "$got" || { echo "FAILED: skelbo2.exe's DIBALRMS\\TX.TXT differs from the Linux program's"; exit 1; }
  cmp "$want" "$copy" || { echo "FAILED: skelbo2.exe's copy for DibalCOM differs"; exit 1; }
  grep -q "Koniec pracy programu Skelbo2" "$TMP/windows.screen" ||
    { cat "$TMP/windows.screen"; echo "FAILED: skelbo2.exe's last screen is gone"; exit 1; }
  echo "skelbo2.exe under Wine: TX.TXT ($(stat -c %s "$got") bytes) and its DibalCOM copy match the Linux program's"
fi

echo "Windows stage passed in $(( $(date +%s) - start )) s"
