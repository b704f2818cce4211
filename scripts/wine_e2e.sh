#!/usr/bin/env bash
# End to end on Windows: skelbo2.exe under Wine in tmux at 80 x 25, driven
# by its keys as the Linux end-to-end tests drive the Linux program, with the
# other stations as Windows processes too, so that Windows share modes and
# LockFileEx locks are what meet.
#
#   scripts/wine_e2e.sh [SCENARIO...]      (default: every scenario)
#
#   stations     two stations one after the other (each its own workstation
#                number in firma.dbf; the second writes DIBALRMS\51.TXT while
#                the first shows TX.TXT), then three started at the same moment
#   busy_report  another station (report_holder.exe) writes DIBALRMS\TX.TXT for
#                sole use: the copy to the scales waits for it and takes it whole
#   mail         Alt-E with a Windows mail sender (mail_sender_recorder.exe as
#                blat.exe): its argument list, and the viewer waiting for it
#   calculator   Alt-K: a sum on the screen, Esc puts the screen back as it was
#   editor       Alt-W: keys typed into the copy, Esc saves it
#
# Printing with F5 is scripts/test-windows.sh's own part (raw, refused, LPT1,
# pages), so it is not repeated here.
#
# Each scenario prints PASS or FAIL with its reason and time; the script ends
# non-zero when one failed. Every wait for the program is a bounded poll of
# the pane or of a file, never a fixed sleep. The helpers' own lives are
# fixed (the mail sender takes 2 s, the other station holds the report 3 s
# after the Esc): that is the time the program must be seen to wait through.
#
# Called at the end of scripts/test-windows.sh, inside its private Wine
# prefix (WINEPREFIX exported there); run alone it makes a prefix of its own
# in its temporary folder. Builds what it runs: skelbo2.exe and the helpers in
# the cross build folder (BUILD_WIN_DIR, build-win), the sample company maker
# in the Linux one (BUILD_DIR, build).
set -uo pipefail
cd "$(dirname "$0")/.."

BUILD=${BUILD_WIN_DIR:-build-win}
LINUX_BUILD=${BUILD_DIR:-build}
WINE64=/usr/lib/wine/wine64
[ -x "$WINE64" ] || WINE64=$(command -v wine64 || command -v wine)
SCENARIOS=(stations busy_report mail calculator editor)
[ $# -gt 0 ] && SCENARIOS=("$@")

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
[ -f "$BUILD/build.ninja" ] || cmake --preset windows -B "$BUILD" "${launcher[@]}" >/dev/null || exit 1
[ -f "$LINUX_BUILD/build.ninja" ] || cmake --preset default -B "$LINUX_BUILD" "${launcher[@]}" >/dev/null || exit 1
ninja -C "$BUILD" skelbo2 mail_sender_recorder report_holder >/dev/null || { echo "FAILED: the cross build"; exit 1; }
ninja -C "$LINUX_BUILD" make_sample_company >/dev/null || { echo "FAILED: the Linux build"; exit 1; }
EXE=$(realpath "$BUILD/app/skelbo2.exe")
MAIL_SENDER=$(realpath "$BUILD/tests/wine_e2e/mail_sender_recorder.exe")
HOLDER=$(realpath "$BUILD/tests/wine_e2e/report_holder.exe")
MAKE_COMPANY=$(realpath "$LINUX_BUILD/tools/make_sample_company")

TMP=$(mktemp -d "${TMPDIR:-/tmp}/skelbo2-wine-e2e-XXXXXX")
# tmuxc, and a prefix of our own when the caller has none.
. scripts/wine_print_stations.sh
OWN_PREFIX=
cleanup() {
  tmuxc kill-server 2>/dev/null || true
  if [ -n "$OWN_PREFIX" ]; then
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
  fi
  rm -rf "$TMP"
}
trap cleanup EXIT
if [ -z "${WINEPREFIX:-}" ] || [ ! -d "$WINEPREFIX/drive_c" ]; then
  OWN_PREFIX=1
  make_wine_prefix
fi

VIEWER_KEYS="Esc-Wyjscie"
CLOSING_LINE="Koniec pracy programu Skelbo2"

# company NAME: a sample company (400 articles, every slot free) in $TMP/NAME.
company() {
  "$MAKE_COMPANY" "$TMP/$1" >/dev/null || fail "make_sample_company $TMP/$1"
  echo "$TMP/$1"
}

# start_station NAME FOLDER [VAR=value...]: skelbo2.exe in an 80 x 25 pane,
# in the company folder, with the settings given. When it ends, the time
# (Unix milliseconds) lands in $TMP/NAME.end, then its exit code in NAME.exit.
start_station() {
  local name=$1 folder=$2
  shift 2
  rm -f "$TMP/$name.end" "$TMP/$name.exit"
  tmuxc new-session -d -s "$name" -x 80 -y 25 \
    "cd '$folder' && env $* '$WINE64' '$EXE'; rc=\$?; date +%s%3N > '$TMP/$name.end'; echo \$rc > '$TMP/$name.exit'; sleep 600"
}

screen() { tmuxc capture-pane -p -t "$1" 2>/dev/null; }
# holds NAME TEXT: the pane holds the text now.
holds() { screen "$1" | grep -qF -- "$2"; }
# await NAME TEXT [SECONDS]: true once the pane holds the text (30 s at most).
await() {
  local tries=$((${3:-30} * 10))
  for _ in $(seq 1 "$tries"); do holds "$1" "$2" && return 0; sleep 0.1; done
  return 1
}
# gone NAME TEXT [SECONDS]: true once the pane no longer holds the text.
gone() {
  local tries=$((${3:-30} * 10))
  for _ in $(seq 1 "$tries"); do holds "$1" "$2" || return 0; sleep 0.1; done
  return 1
}
# expect NAME TEXT [SECONDS]: as await, else the pane and a failure.
expect() { await "$@" || { screen "$1"; fail "$1 never showed \"$2\""; }; }
keys() { tmuxc send-keys -t "$@"; }
# colours NAME: the pane, each character followed by its colours {bg,fg,bold}
# (a blank by its background alone). Wine's console writes a black background
# and light grey text either as the terminal's defaults or as those colours,
# as the cells before happen to leave it: both count as the same colour.
colours() {
  tmuxc capture-pane -e -p -t "$1" | perl -CS -ne '
    BEGIN { ($fg, $bg, $bold) = (37, 40, 0) }
    chomp;
    my $out = "";
    while (length) {
      if (s/^\e\[([0-9;:]*)m//) {
        my @c = split /[;:]/, ($1 eq "" ? "0" : $1);
        while (@c) {
          my $n = shift @c;
          if ($n == 0) { ($fg, $bg, $bold) = (37, 40, 0) }
          elsif ($n == 1) { $bold = 1 }
          elsif ($n == 22) { $bold = 0 }
          elsif (($n >= 30 && $n <= 37) || ($n >= 90 && $n <= 97)) { $fg = $n }
          elsif ($n == 39) { $fg = 37 }
          elsif (($n >= 40 && $n <= 47) || ($n >= 100 && $n <= 107)) { $bg = $n }
          elsif ($n == 49) { $bg = 40 }
          elsif ($n == 38 || $n == 48) { my $kind = shift @c; my $v = $kind == 5 ? shift(@c) : join(",", splice(@c, 0, 3)); if ($n == 38) { $fg = "x$v" } else { $bg = "x$v" } }
        }
      } else {
        s/^(.)//;
        $out .= $1 eq " " ? " {$bg}" : "$1\{$bg,$fg,$bold}";
      }
    }
    print "$out\n";'
}
# Wine's console reads End only as xterm sends it (ESC [ F), not as tmux does
# (ESC [ 4 ~), which it drops; the same for Home (ESC [ H).
END_KEY=$'\e[F'

# at_viewer NAME: the viewer has painted its window: the key line on the
# bottom row and a scale record on the row above, which it paints last. It
# reads the keyboard between rows and keeps only the last key read, so a key
# sent while it paints may be lost; after the last row it is taken.
at_viewer() {
  local rows
  for _ in $(seq 1 600); do
    rows=$(screen "$1" | sed -n 24,25p)
    case $rows in "02L"*"$VIEWER_KEYS"*) return 0 ;; esac
    sleep 0.1
  done
  screen "$1"
  fail "$1 shows no viewer"
}
# ends_well NAME: the program ends (60 s at most) with exit code 0 and its
# closing line on the terminal.
ends_well() {
  for _ in $(seq 1 600); do [ -s "$TMP/$1.exit" ] && break; sleep 0.1; done
  [ -s "$TMP/$1.exit" ] || { screen "$1"; fail "$1 did not end"; }
  [ "$(cat "$TMP/$1.exit")" = 0 ] || { screen "$1"; fail "$1 ended with $(cat "$TMP/$1.exit")"; }
  screen "$1" | grep -qF "$CLOSING_LINE" || { screen "$1"; fail "$1 did not leave \"$CLOSING_LINE\""; }
}
# leave NAME: Esc in the viewer, and the program ends well.
leave() {
  keys "$1" Escape
  ends_well "$1"
}

# The file of the folder whatever the letter case of its components (Wine
# makes names as the program writes them).
file_in() { find "$1" -maxdepth 3 -ipath "$1/$2" | head -1; }
scale_copy() { file_in "$WINEPREFIX/drive_c" 'program files/dibalcom/tx.txt'; }

# slots FOLDER: the ten characters of ST in firma.dbf's first record, read
# from the table's own header (field lengths add up to the field's place).
slots() {
  local dbf header at=1 k
  local -a b
  dbf=$(file_in "$1" firma.dbf)
  read -r -a b <<< "$(od -An -tu1 -v -N 1024 "$dbf" | tr -s ' \n' '  ')"
  header=$((b[8] + 256 * b[9]))
  for ((k = 32; k < ${#b[@]} && b[k] != 13; k += 32)); do
    if [ "$(dd if="$dbf" bs=1 skip=$k count=11 2>/dev/null | tr -d '\0')" = ST ]; then
      dd if="$dbf" bs=1 skip=$((header + at)) count="${b[k + 16]}" 2>/dev/null
      return
    fi
    at=$((at + b[k + 16]))
  done
}
# expect_slots FOLDER WANT WHEN
expect_slots() {
  local got
  got=$(slots "$1")
  [ "$got" = "$2" ] || fail "$3: the slots in firma.dbf are \"$got\", not \"$2\""
}

# The report's records: 128 characters and CR LF each, at least one.
expect_report() {
  [ -s "$1" ] || fail "no report $1"
  awk '{ if (length($0) != 129 || substr($0, 129) != "\r") bad = 1 } END { exit bad }' "$1" ||
    fail "$1 holds lines that are no scale records"
}

# -- the scenarios ----------------------------------------------------------

# Two stations, then three at once, on one company folder: each claims a
# workstation number of its own under the log-in gate (firma.dbf's stream of
# locks, the slot record's LockFileEx lock); a station that finds TX.TXT held
# by another's viewer writes the next fallback name; every one frees its
# number and the copy for DibalCOM is the report.
scenario_stations() {
  local dir names
  dir=$(company stations)
  start_station st1 "$dir"
  at_viewer st1
  screen st1 | grep -qF 'DIBALRMS\TX.TXT' || { screen st1; fail "st1 does not show DIBALRMS\\TX.TXT"; }
  expect_slots "$dir" 1000000000 "st1 in its viewer"
  start_station st2 "$dir"
  at_viewer st2
  screen st2 | grep -qF 'DIBALRMS\51.TXT' || { screen st2; fail "st2 does not show DIBALRMS\\51.TXT while st1 views TX.TXT"; }
  expect_slots "$dir" 1100000000 "st1 and st2 in their viewers"
  leave st2
  expect_slots "$dir" 1000000000 "st2 ended"
  leave st1
  expect_slots "$dir" 0000000000 "both ended"
  expect_report "$(file_in "$dir" dibalrms/tx.txt)"
  cmp -s "$(file_in "$dir" dibalrms/51.txt)" "$(file_in "$dir" dibalrms/tx.txt)" ||
    fail "51.TXT differs from TX.TXT"
  cmp -s "$(scale_copy)" "$(file_in "$dir" dibalrms/tx.txt)" || fail "DibalCOM's TX.TXT is not the report"

  # Three at the same moment.
  for s in st3 st4 st5; do start_station $s "$dir"; done
  for s in st3 st4 st5; do at_viewer $s; done
  expect_slots "$dir" 1110000000 "three stations in their viewers"
  names=$(for s in st3 st4 st5; do screen $s | grep -oE 'DIBALRMS\\(TX|5[0-9])\.TXT' | head -1; done | sort | tr '\n' ' ')
  [ "$names" = 'DIBALRMS\51.TXT DIBALRMS\52.TXT DIBALRMS\TX.TXT ' ] ||
    fail "the three stations show the reports $names"
  for s in st3 st4 st5; do leave $s; done
  expect_slots "$dir" 0000000000 "the three ended"
  for n in 51 52; do
    cmp -s "$(file_in "$dir" dibalrms/$n.txt)" "$(file_in "$dir" dibalrms/tx.txt)" || fail "$n.TXT differs from TX.TXT"
  done
  cmp -s "$(scale_copy)" "$(file_in "$dir" dibalrms/tx.txt)" || fail "DibalCOM's TX.TXT is not the report"
  echo "  two stations: slots 1 and 2, the second's report DIBALRMS\\51.TXT; three at once: slots 1 to 3, reports ${names% }"
}

# Another station is writing DIBALRMS\TX.TXT (report_holder.exe, share mode 0)
# while this one exports: this one's report goes to 51.TXT, and its copy to
# the scales, made from TX.TXT, waits for the writer (a try a second) and
# takes the file only whole, after the writer let it go.
scenario_busy_report() {
  local dir holder released ended
  dir=$(company busy)
  mkdir -p "$dir/DIBALRMS"
  # Three records the sample company would never give.
  for n in 1 2 3; do printf '02L200M0077%02d000%-24s%88s\r\n' "$n" "Inny stanowisko $n" ""; done > "$dir/held.txt"
  (cd "$dir" && exec "$WINE64" "$HOLDER" 'DIBALRMS\TX.TXT' held.txt 3000) &
  holder=$!
  for _ in $(seq 1 300); do [ -e "$dir/report_holder.ready" ] && break; kill -0 $holder 2>/dev/null || break; sleep 0.1; done
  [ -e "$dir/report_holder.ready" ] || fail "report_holder.exe did not take DIBALRMS\\TX.TXT"
  start_station busy1 "$dir"
  at_viewer busy1
  screen busy1 | grep -qF 'DIBALRMS\51.TXT' || { screen busy1; fail "busy1 does not show DIBALRMS\\51.TXT while TX.TXT is held"; }
  keys busy1 Escape
  : > "$dir/report_holder.go"
  ends_well busy1
  wait $holder || fail "report_holder.exe ended with $?"
  released=$(cat "$dir/report_holder.released")
  ended=$(cat "$TMP/busy1.end")
  [ "$ended" -gt "$released" ] || fail "skelbo2.exe ended at $ended, before the writer let TX.TXT go at $released"
  cmp -s "$(scale_copy)" "$dir/held.txt" || fail "DibalCOM's TX.TXT is not the whole of the other station's report"
  expect_report "$(file_in "$dir" dibalrms/51.txt)"
  echo "  the writer held TX.TXT 3 s after the Esc; skelbo2.exe ended $((ended - released)) ms after it let go, with its $(stat -c %s "$dir/held.txt") bytes whole in DibalCOM's folder"
}

# Alt-E: the mail sender is a Windows program in the company directory
# (mail_sender_recorder.exe as blat.exe), run with its arguments quoted for
# the C runtime's parser; the viewer waits for it, then ends.
scenario_mail() {
  local dir pdf ended sent
  dir=$(company mail)
  cp "$MAIL_SENDER" "$dir/blat.exe"
  : > "$dir/E_POCZTA.TXT"
  start_station mail1 "$dir" M_SMTP=smtp.sklep.example.pl SKELBO2_TEST_MAIL_MS=2000
  at_viewer mail1
  keys mail1 M-e
  expect mail1 "e_mail:"
  expect mail1 "tekst:"
  keys mail1 -l kierownik@sklep.example.pl
  expect mail1 "kierownik@sklep.example.pl"
  keys mail1 Enter
  keys mail1 Enter
  expect mail1 "nazwa pliku PDF:"
  keys mail1 -l waga
  keys mail1 Enter
  ends_well mail1
  [ -s "$dir/blat.args" ] || fail "blat.exe was not run"
  local want
  want=$(printf '%s\n' text.txt -to kierownik@sklep.example.pl -server smtp.sklep.example.pl \
    -subject 'Dowod ...' -attach 'PDF\waga.PDF')
  [ "$(cat "$dir/blat.args")" = "$want" ] || {
    diff <(echo "$want") "$dir/blat.args"
    fail "blat.exe's arguments are not the mail's"
  }
  pdf=$(file_in "$dir" pdf/waga.pdf)
  [ -n "$pdf" ] && head -c 5 "$pdf" | grep -q '%PDF-' || fail "no PDF\\waga.PDF"
  grep -q '^Pozdrawiam' "$(file_in "$dir" text.txt)" || fail "text.txt does not hold the text"
  sent=$(cat "$dir/blat.ended")
  ended=$(cat "$TMP/mail1.end")
  [ "$ended" -gt "$sent" ] || fail "skelbo2.exe ended at $ended, before blat.exe at $sent"
  echo "  blat.exe $(tr '\n' ' ' < "$dir/blat.args")(waited for: it ended $((ended - sent)) ms before the program)"
}

# Alt-K: the calculator at LX_KALK's column on the bottom row; 2 / 3 and a sum
# worked out on the screen; Esc leaves the viewer's screen, colours included,
# as it was.
scenario_calculator() {
  local dir before row
  dir=$(company calculator)
  start_station calc1 "$dir" LX_KALK=5
  at_viewer calc1
  before=$(colours calc1)
  [ "$(tmuxc display-message -p -t calc1 '#{cursor_flag}')" = 0 ] || fail "the viewer shows the cursor"
  keys calc1 M-k
  expect calc1 "+ - * /  KALKULATOR"
  row=$(screen calc1 | sed -n 25p)
  [ "${row:5:19}" = "+ - * /  KALKULATOR" ] || fail "the calculator's caption is not at column 5: \"$row\""
  keys calc1 2 / 3 Enter
  expect calc1 "0.666 667" 10
  # After a result digits wait for an operator: c clears first. The key
  # after a result is looked at and put back in place of whatever was typed
  # ahead, so the sum waits for the clearing to show.
  keys calc1 c
  gone calc1 "0.666 667" 10 || fail "c did not clear the calculator"
  keys calc1 1 2 . 5 + 7 . 2 5 =
  expect calc1 "19.75" 10
  keys calc1 Escape
  for _ in $(seq 1 100); do [ "$(colours calc1)" = "$before" ] && break; sleep 0.1; done
  [ "$(colours calc1)" = "$before" ] || {
    diff <(echo "$before") <(colours calc1) | head -20
    fail "the viewer's screen is not as it was after the calculator"
  }
  [ "$(tmuxc display-message -p -t calc1 '#{cursor_flag}')" = 0 ] || fail "the cursor shows after the calculator"
  leave calc1
  cmp -s "$(scale_copy)" "$(file_in "$dir" dibalrms/tx.txt)" || fail "DibalCOM's TX.TXT is not the report"
}

# Alt-W: the report's copy TXT\LRMS\TX.TXT in the editor; Polish letters
# typed at its start, a character at the end of line 2 (Down, End), line 3
# deleted with Ctrl-Y; Esc saves (the text and CR LF, in code page 852).
scenario_editor() {
  local dir report saved
  dir=$(company editor)
  start_station edit1 "$dir"
  at_viewer edit1
  keys edit1 M-w
  expect edit1 "Esc - Wyjscie"
  keys edit1 -l "Zażółć "
  expect edit1 "Zażółć 02L200M00"
  keys edit1 Down
  keys edit1 -l "$END_KEY"
  keys edit1 -l '!'
  expect edit1 "L 2     K 129"
  keys edit1 Down C-y
  expect edit1 "L 3     K 129"
  keys edit1 Escape
  at_viewer edit1
  report=$(file_in "$dir" dibalrms/tx.txt)
  saved=$(file_in "$dir" txt/lrms/tx.txt)
  [ -n "$saved" ] || fail "no TXT\\LRMS\\TX.TXT"
  {
    printf 'Za\xbe\xa2\x88\x86 '
    sed -n 1p "$report"
    sed -n 2p "$report" | sed 's/\r$/!\r/'
    sed -n '4,$p' "$report"
    printf '\r\n'
  } > "$TMP/edited.txt"
  cmp "$TMP/edited.txt" "$saved" || {
    diff <(od -c "$TMP/edited.txt" | head -20) <(od -c "$saved" | head -20)
    fail "the saved copy is not the edited text"
  }
  leave edit1
}

# -- the run ----------------------------------------------------------------

failed=0
all_start=$(date +%s)
for s in "${SCENARIOS[@]}"; do
  declare -F "scenario_$s" >/dev/null || { echo "FAIL $s: no such scenario"; failed=1; continue; }
  t0=$(date +%s%3N)
  # A subshell per scenario: fail's exit ends the scenario, not the run.
  out=$( (set -e; "scenario_$s") 2>&1 )
  rc=$?
  tmuxc kill-server 2>/dev/null || true
  secs=$(awk -v ms=$(( $(date +%s%3N) - t0 )) 'BEGIN { printf "%.1f", ms / 1000 }')
  if [ $rc -eq 0 ]; then
    echo "PASS $s (${secs} s)"
    [ -n "$out" ] && echo "$out"
  else
    echo "FAIL $s (${secs} s): $(echo "$out" | sed -n 's/^FAILED: //p' | tail -1)"
    echo "$out" | sed 's/^/  | /'
    failed=1
  fi
done
echo "Windows end-to-end scenarios: $([ $failed = 0 ] && echo passed || echo FAILED) in $(( $(date +%s) - all_start )) s"
exit $failed
