#!/usr/bin/env bash
# The Windows stage: cross-builds skelbo2.exe and the tests that run on
# Windows with mingw-w64 (cmake/mingw-w64.cmake), and runs them under Wine in
# a private prefix made in a temporary folder for this run alone; its Wine
# server is started before the tests and stopped after them.
#
# Runs every test program of the cross build (the test preset "wine", one
# CTest test per executable): the same test sources as on Linux, with other
# stations as real Windows processes; the tests of what only Linux has (the
# terminal backend in tmux, CUPS, the full-disk preload library) are labelled
# linux and are not built there (the reason stands beside each in CMake).
# Then skelbo2.exe itself once in tmux on a sample company, printing; and
# keycodes.exe in a window smaller than 80 x 25.
#
# Printing: a private CUPS server (the test kit's, testkit/private_cupsd) is
# started before Wine, with CUPS_SERVER pointing at it, so that Wine's
# printers are its queues: "Kasa", the default, and "Closed", which rejects
# jobs. Its recorder writes every job into $SKELBO2_CUPS_JOBS. The port LPT1
# is a file of this run's own (the prefix's registry, HKLM\Software\Wine\Ports).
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

# The presets' folders: CTest 3.25 runs the test preset "wine" in its
# configure preset's folder, whatever --test-dir says.
BUILD=build-win
LINUX_BUILD=build
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
# The settings (the toolchain file among them) are the configure preset
# "windows" in CMakePresets.json.
cmake --preset windows "${launcher[@]}" >/dev/null
# Everything: the program, keycodes.exe and every test executable.
ninja -C "$BUILD"
# The Linux side: the private print server's starter, and the Linux program
# whose output skelbo2.exe's is compared with.
if [ ! -f "$LINUX_BUILD/build.ninja" ]; then
  cmake --preset default "${launcher[@]}" >/dev/null
fi
ninja -C "$LINUX_BUILD" private_cupsd skelbo2 make_sample_company >/dev/null

# The private print server, then the private prefix with its own server and
# LPT1 on a file of this run.
TMP=$(mktemp -d "${TMPDIR:-/tmp}/skelbo2-wine-XXXXXX")
cleanup() {
  stop_wine_and_print_server
  rm -rf "$TMP"
}
trap cleanup EXIT
. scripts/wine_print_stations.sh
start_print_server Kasa:default Closed:reject
LPT1_FILE="$TMP/lpt1.dev"
make_wine_prefix "$LPT1_FILE"

# Left out on Windows: two table tests read the table file from outside while
# the program holds it for sole use, which Windows refuses to every reader.
# Four printing cases read what reached LPT1, a file of the test on Linux
# (SKELBO2_LPT1); on Windows LPT1 is the machine's device, here one file of
# the prefix that every test program writes at once.
export GTEST_FILTER="-TableTest.NoLiveRecordsMeansTheEndAndAReplaceThereIsIgnored:TableTest.WriteBackHappensBeforeMovesAndUnlock\
:ViewerCommandsTest.AltF5PrintsTheRangeWithTheCondensedSetUpAndGoesToTheTop\
:ViewerCommandsTest.AltF5ForAPackardPrinterSendsTheLinesFindLineRangeFinds\
:ViewerCommandsTest.CtrlF5PrintsAfterTheBlankLines:EditorF5Test.TextWithoutFinalCrLfIsSavedExactlyAndPrinted"
ctest --preset wine
unset GTEST_FILTER

# skelbo2.exe in a terminal, on a sample company; the same company run by the
# Linux program gives the bytes TX.TXT must hold, and the pages the WIN32
# printout must match.
if ! command -v tmux >/dev/null; then
  echo "Windows end-to-end run skipped: tmux is not installed."
else
  # Alt-W from the report's second page: the report's copy in the editor,
  # Polish letters typed in front of its first line, printed with F5 (vat.ini
  # says how), Esc back to the viewer, which stays where it was.
  POLISH="Zażółć gęślą jaźń "
  print_edited_copy() {
    local before
    before=$(job_count)
    tmuxc send-keys -t "$1" PageDown
    settled "$1" "$2" 48
    tmuxc send-keys -t "$1" M-w
    shows "$1" "Esc - Wyjscie"
    tmuxc send-keys -t "$1" -l "$POLISH"
    shows "$1" "${POLISH}02L"
    tmuxc send-keys -t "$1" F5
    shows "$1" "PRZYGOTUJ  DRUKARKE"
    tmuxc send-keys -t "$1" Enter
    wait_job_after "$before"
    shows "$1" "Esc - Wyjscie"
    tmuxc send-keys -t "$1" Escape
    settled "$1" "$2" 48  # the viewer's screen put back as it was
  }

  # run_station NAME FOLDER AT_VIEWER COMMAND...: the program in an 80 x 25
  # terminal; once it shows the viewer (its bottom row is checked), the
  # function AT_VIEWER does what the station is there for, then Esc ends it.
  run_station() {
    local name=$1 folder=$2 at_viewer=$3
    shift 3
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
    "$at_viewer" "$name" "$folder"
    tmuxc send-keys -t "$name" Escape
    for _ in $(seq 1 300); do [ -s "$TMP/$name.exit" ] && break; sleep 0.1; done
    [ "$(cat "$TMP/$name.exit" 2>/dev/null)" = 0 ] || { tmuxc capture-pane -p -t "$name"; echo "FAILED: $name did not end with 0"; return 1; }
    tmuxc capture-pane -p -t "$name" > "$TMP/$name.screen"
  }

  # The Linux program prints the edited copy on pages: the reference.
  linux_prints() {
    settled "$1" "$2" 24
    echo "$1: the edited copy on pages to Kasa"
    vat_ini "$2" Kasa WIN32
    print_edited_copy "$1" "$2"
    LINUX_PAGES_JOB=$(newest_job)
  }
  # skelbo2.exe: F5 raw to a queue, to a queue that rejects jobs, to a name
  # that is no printer, to LPT1;
  # WIN32 to a missing printer, to the rejecting queue; the edited copy on
  # pages. Only two jobs may arrive: the raw one and the pages.
  windows_prints() {
    local name=$1 folder=$2 before
    settled "$name" "$folder" 24
    before=$(job_count)
    echo "$name: F5 raw to Kasa"
    vat_ini "$folder" Kasa LPT
    f5_from_page_two "$name" "$folder"
    back_at_top "$name" "$folder"
    wait_job_after "$before"
    WINDOWS_RAW_JOB=$(newest_job)
    echo "$name: F5 raw to Closed"
    vat_ini "$folder" Closed LPT
    f5_from_page_two "$name" "$folder"
    shows "$name" "Nie wydrukowano na Closed"
    tmuxc send-keys -t "$name" Enter
    back_at_top "$name" "$folder"
    echo "$name: F5 raw to NIEMA, which is no printer: a file"
    vat_ini "$folder" NIEMA LPT
    f5_from_page_two "$name" "$folder"
    back_at_top "$name" "$folder"
    echo "$name: F5 raw to LPT1"
    vat_ini "$folder" LPT1 LPT
    f5_from_page_two "$name" "$folder"
    back_at_top "$name" "$folder"
    for printer in NIEMA:"Cannot Create Printer" Closed:"EndDoc() failed"; do
      echo "$name: F5 on pages to ${printer%%:*}"
      vat_ini "$folder" "${printer%%:*}" WIN32
      f5_from_page_two "$name" "$folder"
      shows "$name" "${printer#*:}"
      tmuxc send-keys -t "$name" Enter
      back_at_top "$name" "$folder"
    done
    echo "$name: the edited copy on pages to Kasa"
    vat_ini "$folder" Kasa WIN32
    print_edited_copy "$name" "$folder"
    WINDOWS_PAGES_JOB=$(newest_job)
    [ "$(job_count)" -eq $((before + 2)) ] || fail "skelbo2.exe's refused prints made jobs: $(job_count) after $before"
  }

  "$LINUX_BUILD"/tools/make_sample_company "$TMP/linux" >/dev/null
  cp -r "$TMP/linux" "$TMP/windows"
  mkdir -p "$TMP/linux/drive_c"
  run_station linux "$TMP/linux" linux_prints env TERM=xterm-256color LANG=C.UTF-8 SKELBO2_DRIVE_C="$TMP/linux/drive_c" \
    "$(realpath "$LINUX_BUILD/app/skelbo2")"
  run_station windows "$TMP/windows" windows_prints "$WINE64" "$(realpath "$BUILD/app/skelbo2.exe")"
  want=$(find "$TMP/linux" -maxdepth 2 -ipath '*dibalrms/tx.txt' | head -1)
  got=$(find "$TMP/windows" -maxdepth 2 -ipath '*dibalrms/tx.txt' | head -1)
  copy=$(find "$WINEPREFIX/drive_c" -maxdepth 3 -ipath '*program files/dibalcom/tx.txt' | head -1)
  [ -n "$want" ] && [ -s "$want" ] || { echo "FAILED: the Linux run wrote no TX.TXT"; exit 1; }
  cmp "$want" "$got" || { echo "FAILED: skelbo2.exe's DIBALRMS\\TX.TXT differs from the Linux program's"; exit 1; }
  cmp "$want" "$copy" || { echo "FAILED: skelbo2.exe's copy for DibalCOM differs"; exit 1; }
  grep -q "Koniec pracy programu Skelbo2" "$TMP/windows.screen" ||
    { cat "$TMP/windows.screen"; echo "FAILED: skelbo2.exe's last screen is gone"; exit 1; }
  echo "skelbo2.exe under Wine: TX.TXT ($(stat -c %s "$got") bytes) and its DibalCOM copy match the Linux program's"

  # Raw: one job, the report's bytes after the CR LF the raw print begins
  # with; Wine types it by its bytes (text/plain), the raw queue leaves it be.
  job="$SKELBO2_CUPS_JOBS/job-$WINDOWS_RAW_JOB"
  sed -n 1p "$job.meta" | grep -qx Kasa || fail "the raw job went to $(sed -n 1p "$job.meta")"
  cmp "$job.data" <(printf '\r\n'; cat "$want") || fail "the raw job's bytes are not the report's"
  cmp "$LPT1_FILE" <(printf '\r\n'; cat "$want") || fail "LPT1 did not receive the report's bytes"
  file=$(find "$TMP/windows" -maxdepth 1 -iname 'niema.prn' | head -1)
  [ -n "$file" ] && cmp "$file" <(printf '\r\n'; cat "$want") || fail "the name of no printer did not give the file NIEMA.prn"
  echo "skelbo2.exe printed raw: one $(sed -n 2p "$job.meta") job on Kasa, the same bytes on LPT1 and in NIEMA.prn"

  # Pages: one PostScript job from Wine's driver beside the Linux program's
  # PDF of the same text: the same lines in order (cut where the sheet cuts
  # them), the Polish letters as letters, as many pages, the same font size,
  # and the left margin twice the printable area's offset in from the edge
  # on both (the page printer's LeftMargin is that offset, counted from the
  # printable area's corner): Cairo's sheet has 12 points, Wine's PostScript
  # driver the offset its job declares in %%BoundingBox.
  lin="$SKELBO2_CUPS_JOBS/job-$LINUX_PAGES_JOB" win="$SKELBO2_CUPS_JOBS/job-$WINDOWS_PAGES_JOB"
  sed -n 2p "$lin.meta" | grep -qx application/pdf || fail "the Linux pages are $(sed -n 2p "$lin.meta")"
  sed -n 2p "$win.meta" | grep -qx application/postscript || fail "skelbo2.exe's pages are $(sed -n 2p "$win.meta")"
  sed -n 3p "$win.meta" | grep -qxF 'Win32Prn(Doc name in Printer Properties)' || fail "skelbo2.exe's pages are titled $(sed -n 3p "$win.meta")"
  cp "$lin.data" "$TMP/linux.pdf"
  ps2pdf "$win.data" "$TMP/windows.pdf"
  text() { pdftotext -layout "$1" - | tr -d '\f' | sed -e 's/^ *//' -e 's/ *$//' -e 's/  */ /g' -e '/^$/d' | cut -c1-70; }
  text "$TMP/linux.pdf" > "$TMP/linux.txt"
  text "$TMP/windows.pdf" > "$TMP/windows.txt"
  grep -qF "$POLISH" "$TMP/windows.txt" || { head -3 "$TMP/windows.txt"; fail "skelbo2.exe's pages lost the Polish letters"; }
  [ "$(wc -l < "$TMP/windows.txt")" -eq "$(wc -l < "$want")" ] || fail "skelbo2.exe's pages hold $(wc -l < "$TMP/windows.txt") lines, the report $(wc -l < "$want")"
  diff "$TMP/linux.txt" "$TMP/windows.txt" > "$TMP/text.diff" || { head -20 "$TMP/text.diff"; fail "skelbo2.exe's pages read differently from the Linux program's"; }
  pages() { pdfinfo "$1" | sed -n 's/^Pages: *//p'; }
  [ "$(pages "$TMP/windows.pdf")" = "$(pages "$TMP/linux.pdf")" ] ||
    fail "skelbo2.exe printed $(pages "$TMP/windows.pdf") pages, the Linux program $(pages "$TMP/linux.pdf")"
  # On the first page: the first word's left edge and width, and how far
  # the second line lies below the first (points).
  measure() {
    pdftotext -bbox -f 1 -l 1 "$1" - | awk -F'"' '/<word / {
        x = $2; y = $4; w = $6 - $2
        if (n == 0) { x1 = x; y1 = y; w1 = w; n = 1 } else if (y > y1 + 1) { print x1, w1, y - y1; exit } }'
  }
  read -r lin_x lin_width lin_pitch <<< "$(measure "$TMP/linux.pdf")"
  read -r win_x win_width win_pitch <<< "$(measure "$TMP/windows.pdf")"
  win_offset=$(sed -n 's/^%%BoundingBox: \([0-9]*\) .*/\1/p' "$win.data" | head -1)
  near() { awk -v a="$1" -v b="$2" -v d="$3" 'BEGIN { exit !(a - b <= d && b - a <= d) }'; }
  near "$lin_x" 24 0.5 && near "$win_x" "$((2 * win_offset))" 0.5 && near "$lin_width" "$win_width" 0.5 &&
    near "$lin_pitch" "$win_pitch" 0.2 ||
    fail "left margins $lin_x (Linux) and $win_x (Wine, offset $win_offset), first words $lin_width and $win_width wide, lines $lin_pitch and $win_pitch apart"
  echo "skelbo2.exe printed pages: one PostScript job, $(pages "$TMP/windows.pdf") pages as on Linux, its text the Linux program's, left margin ${win_x} pt (Linux ${lin_x} pt)"

  # A window smaller than 80 x 25 says so on its bottom row, also when the
  # program's lines reach it.
  tmuxc new-session -d -s small -x 70 -y 20 "'$WINE64' '$(realpath "$BUILD/tools/keycodes.exe")'"
  note=" Okno 70x20: za male, program potrzebuje 80x25"
  shows small "$note"
  tmuxc capture-pane -p -t small | sed -n 20p | grep -qF "$note" || { tmuxc capture-pane -p -t small; fail "the note is not on the window's bottom row"; }
  for _ in $(seq 1 20); do tmuxc send-keys -t small F6; done
  shows small " -5 "
  # Wine's console scrolls the window and then draws the note again: the
  # bottom row is looked at until it settles (10 seconds at most).
  for _ in $(seq 1 50); do
    tmuxc capture-pane -p -t small | sed -n 20p | grep -qF "$note" && break
    sleep 0.2
  done
  tmuxc capture-pane -p -t small | sed -n 20p | grep -qF "$note" || { tmuxc capture-pane -p -t small; fail "the program's lines took the note's row"; }
  tmuxc kill-session -t small
  echo "keycodes.exe in a 70 x 20 window: the note on its bottom row"
fi

# skelbo2.exe driven as the Linux end-to-end tests drive the Linux program
# (stations, a busy report, Alt-E, Alt-K, Alt-W), in this prefix.
command -v tmux >/dev/null && BUILD_WIN_DIR="$BUILD" BUILD_DIR="$LINUX_BUILD" bash scripts/wine_e2e.sh
echo "Windows stage passed in $(( $(date +%s) - start )) s"
