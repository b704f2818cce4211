# Shell helpers for running skelbo2 (Linux and Windows under Wine) in tmux
# against a private print server; sourced by scripts/test-windows.sh and
# bench/print_wine_bench.sh, after they have set:
#
#   TMP          the run's own temporary folder
#   LINUX_BUILD  the Linux build folder (testkit/private_cupsd is built there)
#   WINE64       the Wine loader
#
# start_print_server QUEUE...  the test kit's private CUPS server with those
#                              queues (testkit/private_cupsd_main.cpp), before
#                              any Wine program starts: Wine reads
#                              CUPS_SERVER when its processes start, and its
#                              printers are that server's queues. Exports
#                              CUPS_SERVER and SKELBO2_CUPS_JOBS (the folder
#                              the server's recorder writes jobs into).
# make_wine_prefix [LPT1_FILE] a private prefix in $TMP/prefix with its own
#                              server; LPT1 is LPT1_FILE (the prefix's
#                              registry, HKLM\Software\Wine\Ports).
# stop_wine_and_print_server   for the caller's exit trap.
#
# Stations: tmuxc (tmux on the run's own socket), shows NAME TEXT, settled
# NAME FOLDER LINE, f5_from_page_two NAME FOLDER, back_at_top NAME FOLDER,
# vat_ini FOLDER PRINTER TYPE; jobs: job_count, newest_job, wait_job_after N.

TMUX_SOCKET="$TMP/tmux.sock"
PRINT_SERVER_PID=

start_print_server() {
  "$LINUX_BUILD"/testkit/private_cupsd "$TMP/cups.env" "$@" 2>"$TMP/cupsd.err" &
  PRINT_SERVER_PID=$!
  for _ in $(seq 1 300); do
    [ -s "$TMP/cups.env" ] && break
    kill -0 "$PRINT_SERVER_PID" 2>/dev/null || break
    sleep 0.1
  done
  [ -s "$TMP/cups.env" ] || { cat "$TMP/cupsd.err"; echo "FAILED: the private CUPS server did not start"; exit 1; }
  set -a
  . "$TMP/cups.env"
  set +a
}

make_wine_prefix() {
  export WINEPREFIX="$TMP/prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  mkdir -p "$WINEPREFIX"
  wineserver -p
  wineboot -i >/dev/null 2>&1
  [ -n "${1:-}" ] || return 0
  # Wine makes the port's link from the registry when its server starts cold.
  : > "$1"
  "$WINE64" reg add 'HKLM\Software\Wine\Ports' /v LPT1 /d "$1" /f >/dev/null 2>&1
  wineserver -k
  wineserver -w
  wineserver -p
  # The first program after a cold start starts Wine's services, which live
  # on with its output: not a test's, or CTest would wait for them to end.
  "$WINE64" reg query 'HKLM\Software\Wine\Ports' >/dev/null 2>&1
}

stop_wine_and_print_server() {
  tmux -S "$TMUX_SOCKET" kill-server 2>/dev/null || true
  if [ -n "${WINEPREFIX:-}" ]; then
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
  fi
  if [ -n "$PRINT_SERVER_PID" ]; then
    kill "$PRINT_SERVER_PID" 2>/dev/null || true
    wait "$PRINT_SERVER_PID" 2>/dev/null || true
  fi
}

tmuxc() { tmux -S "$TMUX_SOCKET" -f /dev/null "$@"; }
fail() { echo "FAILED: $*"; exit 1; }

# shows NAME TEXT: waits (30 s at most) until the screen holds the text.
shows() {
  for _ in $(seq 1 300); do tmuxc capture-pane -p -t "$1" | grep -qF -- "$2" && return 0; sleep 0.1; done
  tmuxc capture-pane -p -t "$1"; fail "$1 never showed \"$2\""
}

# The jobs the print server recorded: how many, the newest one's number, and
# a wait for one more than N (SKELBO2_JOB_SECONDS, 30 s by default).
job_count() { find "$SKELBO2_CUPS_JOBS" -name 'job-*.data' | wc -l; }
newest_job() { find "$SKELBO2_CUPS_JOBS" -name 'job-*.data' | sed 's/.*job-\([0-9]*\)\.data$/\1/' | sort -n | tail -1; }
wait_job_after() {
  local tries=$((${SKELBO2_JOB_SECONDS:-30} * 20))
  for _ in $(seq 1 "$tries"); do [ "$(job_count)" -gt "$1" ] && return 0; sleep 0.05; done
  fail "no print job arrived"
}

vat_ini() { printf '[System]\r\nPrinterName=%s\r\nPrinterType=%s\r\n' "$2" "$3" > "$1/vat.ini"; }

# settled NAME FOLDER LINE: waits until the viewer's last row (the pane's
# 24th) shows the report's line LINE. The viewer drops keys while it
# repaints and paints that row last: a key sent after it is taken.
settled() {
  local want row
  want=$(sed -n "$3p" "$(find "$2" -maxdepth 2 -ipath '*dibalrms/tx.txt' | head -1)" | cut -c1-60 | sed 's/ *$//')
  for _ in $(seq 1 "${SKELBO2_SETTLE_TRIES:-300}"); do
    row=$(tmuxc capture-pane -p -t "$1" | sed -n 24p | cut -c1-60 | sed 's/ *$//')
    [ "$row" = "$want" ] && return 0
    sleep 0.1
  done
  tmuxc capture-pane -p -t "$1"; fail "$1's viewer does not show line $3 of the report on its last row"
}

# F5 from the report's second page, any key at the printer prompt; the
# viewer going back to the top afterwards (back_at_top) says that the
# command has ended.
f5_from_page_two() {
  tmuxc send-keys -t "$1" PageDown
  settled "$1" "$2" 48
  tmuxc send-keys -t "$1" F5
  shows "$1" "PRZYGOTUJ  DRUKARKE"
  tmuxc send-keys -t "$1" Enter
}
back_at_top() { settled "$1" "$2" 24; }
