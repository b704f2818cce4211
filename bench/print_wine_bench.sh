#!/usr/bin/env bash
# F5 of a 1,000-page report, timed: skelbo2.exe under Wine printing it raw
# and on pages (PrinterType=WIN32) to a queue of a private CUPS server, beside
# the Linux program printing the same report the same two ways in the same
# run. A measurement, not a test: it prints the figures.
#
#   bench/print_wine_bench.sh        (after ./test.sh, or with build and build-win built)
#
# The report: the sample company's DIBALRMS\TX.TXT, whose records repeat
# until it has SKELBO2_BENCH_LINES lines (65,000: 1,000 pages of Wine's
# PostScript driver, 65 lines each; Cairo's pages hold 67, so 971 on Linux),
# written over the report the viewer shows before F5 (F5 prints the file by
# its name; the records keep their length, so the viewer's lines stay where
# they were). Each figure is the time from the key that confirms the printer
# prompt to the job's last byte at the queue's device (the server's
# recorder), and to the viewer showing the report again.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=${BUILD_WIN_DIR:-build-win}
LINUX_BUILD=${BUILD_DIR:-build}
LINES=${SKELBO2_BENCH_LINES:-65000}
WINE64=/usr/lib/wine/wine64
[ -x "$WINE64" ] || WINE64=$(command -v wine64 || command -v wine)
ninja -C "$BUILD" skelbo2 >/dev/null
ninja -C "$LINUX_BUILD" skelbo2 make_sample_company private_cupsd >/dev/null

TMP=$(mktemp -d "${TMPDIR:-/tmp}/skelbo2-printbench-XXXXXX")
cleanup() {
  stop_wine_and_print_server
  rm -rf "$TMP"
}
trap cleanup EXIT
. scripts/wine_print_stations.sh
start_print_server Kasa:default
make_wine_prefix
export SKELBO2_JOB_SECONDS=1800 SKELBO2_SETTLE_TRIES=18000  # a slow print is measured, not failed

now() { date +%s.%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", b - a }'; }

# One print of the big report: F5 from the second page, timed to the job's
# arrival and to the viewer's return to the top.
timed_print() {
  local name=$1 folder=$2 type=$3 before t0 t_job t_back job
  vat_ini "$folder" Kasa "$type"
  before=$(job_count)
  tmuxc send-keys -t "$name" PageDown
  settled "$name" "$folder" 48
  tmuxc send-keys -t "$name" F5
  shows "$name" "PRZYGOTUJ  DRUKARKE"
  t0=$(now)
  tmuxc send-keys -t "$name" Enter
  wait_job_after "$before"
  t_job=$(now)
  back_at_top "$name" "$folder"
  t_back=$(now)
  job="$SKELBO2_CUPS_JOBS/job-$(newest_job)"
  printf '%-8s %-6s %8s s to the job, %8s s to the viewer  (%s, %s bytes)\n' "$name" "$type" \
    "$(seconds "$t0" "$t_job")" "$(seconds "$t0" "$t_back")" "$(sed -n 2p "$job.meta")" "$(stat -c %s "$job.data")"
  if [ "$type" = WIN32 ]; then
    case $(sed -n 2p "$job.meta") in
      application/pdf) echo "         pages: $(pdfinfo "$job.data" | sed -n 's/^Pages: *//p')" ;;
      application/postscript) echo "         pages: $(grep -a -c '^%%Page: ' "$job.data")" ;;
    esac
  fi
  : > "$job.data"  # its room back; the file stays, so the jobs are still counted
}

# The station: the program in tmux; at its viewer the report grows to the
# big one, then it is printed raw and on pages, and Esc ends the program.
station() {
  local name=$1 folder=$2
  shift 2
  tmuxc new-session -d -s "$name" -x 80 -y 25 "cd '$folder' && $* ; sleep 600"
  shows "$name" "Esc-Wyjscie"
  local report
  report=$(find "$folder" -maxdepth 2 -ipath '*dibalrms/tx.txt' | head -1)
  settled "$name" "$folder" 24
  awk -v n="$LINES" '{ line[NR] = $0 } END { for (i = 0; i < n; i++) print line[i % NR + 1] }' "$report" \
    > "$TMP/$name.big"
  cat "$TMP/$name.big" > "$report"  # the same file, rewritten: the viewer keeps it open
  timed_print "$name" "$folder" LPT
  timed_print "$name" "$folder" WIN32
  tmuxc send-keys -t "$name" Escape
}

"$LINUX_BUILD"/tools/make_sample_company "$TMP/linux" >/dev/null
cp -r "$TMP/linux" "$TMP/windows"
mkdir -p "$TMP/linux/drive_c"
echo "F5 of a $LINES-line report ($(( LINES * 130 / 1000000 )) MB), raw (LPT) and on pages (WIN32):"
station linux "$TMP/linux" env TERM=xterm-256color LANG=C.UTF-8 SKELBO2_DRIVE_C="$TMP/linux/drive_c" \
  "$(realpath "$LINUX_BUILD/app/skelbo2")"
station windows "$TMP/windows" "$WINE64" "$(realpath "$BUILD/app/skelbo2.exe")"
