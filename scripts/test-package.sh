#!/usr/bin/env bash
# The package stage: what a shop's administrator installs, checked as they
# would use it.
#
# Debian package (cpack -G DEB in the build folder of the unit stage):
#   - its fields (name, version from project(), architecture, maintainer,
#     dependencies found by dpkg-shlibdeps plus fonts-liberation2) and exactly
#     the files it should hold;
#   - unpacked into a scratch root with dpkg -x (never into the system): the
#     changelog's top entry is this version, every manual page renders with
#     `man --warnings -l` without a warning (the Polish ones with their
#     letters), and the unpacked skelbo2 runs the sample export in tmux
#     (viewer, Esc, exit code 0, DibalCOM's copy equal to the report) and
#     names its version in error.log;
#   - the scheduled export: /etc/default/skelbo2 a conffile, no maintainer
#     script (the units stay disabled), the units pass systemd-analyze
#     verify, and the service's command line exports the sample company
#     unattended;
#   - lintian finds no error (its other findings are printed).
# Windows zip (cpack -G ZIP in the cross build folder, configured as
# scripts/test-windows.sh does when it is missing): exactly skelbo2.exe and
# README.txt, the README in CR LF, the executable needing no DLL beside it.
# Skipped, saying so, where the cross compiler cannot be installed.
#
# Called by ./test.sh; BUILD_DIR and BUILD_WIN_DIR as there.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$(date +%s)
bash scripts/deps.sh

VERSION=$(sed -n 's/^project(skelbo2 VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
[ -n "$VERSION" ] || { echo "FAILED: no version in project() of CMakeLists.txt"; exit 1; }
BUILD=${BUILD_DIR:-build}
BUILD_WIN=${BUILD_WIN_DIR:-build-win}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

TMP=$(mktemp -d "${TMPDIR:-/tmp}/skelbo2-package-XXXXXX")
TMUX_SOCKET="$TMP/tmux.sock"
tmuxc() { tmux -S "$TMUX_SOCKET" -f /dev/null "$@"; }
cleanup() {
  tmuxc kill-server 2>/dev/null || true
  rm -rf "$TMP"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $*"
  exit 1
}

# --- the Debian package -----------------------------------------------------------------

# The unit stage's folder and settings; configured here only when that stage
# has not run.
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  cmake --preset default -B "$BUILD" "${launcher[@]}" >/dev/null
fi
ninja -C "$BUILD" skelbo2 keycodes make_sample_company >/dev/null
ARCH=$(dpkg --print-architecture)
DEB=$BUILD/skelbo2_${VERSION}_${ARCH}.deb
rm -f "$DEB"
(cd "$BUILD" && cpack -G DEB >"$TMP/cpack-deb.log" 2>&1) || { cat "$TMP/cpack-deb.log"; fail "cpack -G DEB"; }
[ -f "$DEB" ] || { cat "$TMP/cpack-deb.log"; fail "cpack made no $DEB"; }

field() { dpkg-deb -f "$DEB" "$1"; }
[ "$(field Package)" = skelbo2 ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$VERSION" ] || fail "Version: $(field Version), project() says $VERSION"
[ "$(field Architecture)" = "$ARCH" ] || fail "Architecture: $(field Architecture)"
[[ "$(field Maintainer)" == *@* ]] || fail "Maintainer: $(field Maintainer)"
[[ "$(field Description)" == *DibalCOM* ]] || fail "Description: $(field Description)"
depends=$(field Depends)
for wanted in fonts-liberation2 libc6 libncursesw6 libcups2 libcairo2; do
  [[ ",$depends," =~ [,\ ]$wanted[\ ,] ]] || fail "Depends lacks $wanted: $depends"
done

files=$(dpkg-deb -c "$DEB" | awk '$1 !~ /^d/ { print $6 }' | sort)
expected=$(sort <<'EOF'
./etc/default/skelbo2
./lib/systemd/system/skelbo2-export.service
./lib/systemd/system/skelbo2-export.timer
./usr/bin/skelbo2
./usr/bin/skelbo2-keycodes
./usr/share/doc/skelbo2/ARCHITECTURE.md
./usr/share/doc/skelbo2/README.md
./usr/share/doc/skelbo2/changelog.gz
./usr/share/doc/skelbo2/copyright
./usr/share/man/man1/skelbo2-keycodes.1.gz
./usr/share/man/man1/skelbo2.1.gz
./usr/share/man/pl/man1/skelbo2-keycodes.1.gz
./usr/share/man/pl/man1/skelbo2.1.gz
EOF
)
[ "$files" = "$expected" ] || { diff <(echo "$expected") <(echo "$files") || true; fail "the package's files (- wanted, + found)"; }

PKG=$TMP/root
dpkg -x "$DEB" "$PKG"
DOC=$PKG/usr/share/doc/skelbo2
zcat "$DOC/changelog.gz" >"$TMP/changelog"
[ "$(dpkg-parsechangelog -l "$TMP/changelog" -S Version)" = "$VERSION" ] ||
  fail "the changelog's top entry is $(dpkg-parsechangelog -l "$TMP/changelog" -S Version), not $VERSION"

# Each page: the file, a heading and a text that its rendering must show.
PAGES=(
  "man1/skelbo2.1.gz|ENVIRONMENT|SKELBO2_DRIVE_C"
  "man1/skelbo2-keycodes.1.gz|EXIT STATUS|skelbo2-keycodes"
  "pl/man1/skelbo2.1.gz|ŚRODOWISKO|żółty”"
  "pl/man1/skelbo2-keycodes.1.gz|ZOBACZ TAKŻE|kliknięcie myszą"
)
for entry in "${PAGES[@]}"; do
  IFS='|' read -r page heading text <<<"$entry"
  LANG=C.UTF-8 MANWIDTH=80 man --warnings -l "$PKG/usr/share/man/$page" >"$TMP/page.txt" 2>"$TMP/page.err" ||
    { cat "$TMP/page.err"; fail "man -l $page"; }
  [ ! -s "$TMP/page.err" ] || { cat "$TMP/page.err"; fail "man --warnings -l $page warns"; }
  grep -qxF "$heading" "$TMP/page.txt" || fail "$page renders without the heading $heading"
  grep -qF "$text" "$TMP/page.txt" || fail "$page renders without \"$text\""
done
echo "package: $(basename "$DEB"), its files, changelog and $((${#PAGES[@]})) manual pages are right"

# The scheduled export: its settings a configuration file, its units valid
# for systemd and enabled by nobody (no maintainer script at all).
dpkg-deb -I "$DEB" conffiles | grep -qxF /etc/default/skelbo2 || fail "/etc/default/skelbo2 is no conffile"
for script in preinst postinst prerm postrm; do
  ! dpkg-deb -I "$DEB" "$script" >/dev/null 2>&1 || fail "the package has a $script: the units must stay disabled"
done
UNITS=$PKG/lib/systemd/system
# verify ends with 0 after a line it ignores ("Failed to parse ..."): any
# word from it is a fault.
systemd-analyze verify --man=no "$UNITS/skelbo2-export.service" "$UNITS/skelbo2-export.timer" \
  >"$TMP/verify.log" 2>&1 && [ ! -s "$TMP/verify.log" ] ||
  { cat "$TMP/verify.log"; fail "systemd-analyze verify finds fault with the units"; }
grep -qx 'EnvironmentFile=/etc/default/skelbo2' "$UNITS/skelbo2-export.service" || fail "the service reads no /etc/default/skelbo2"
grep -qx 'Environment=SKELBO2_UNATTENDED=1' "$UNITS/skelbo2-export.service" || fail "the service does not run unattended"
grep -q '^User=' "$UNITS/skelbo2-export.service" || fail "the service runs as root"
echo "package: the units pass systemd-analyze verify, are enabled by nobody, and read /etc/default/skelbo2"

# The unpacked program in an 80 x 25 terminal. run_station NAME FOLDER: the
# program in FOLDER, its exit code in $TMP/NAME.exit.
run_station() {
  tmuxc new-session -d -s "$1" -x 80 -y 25 \
    "cd '$2' && env TERM=xterm-256color LANG=C.UTF-8 SKELBO2_DRIVE_C='$TMP/drive_c' '$PKG/usr/bin/skelbo2'; echo \$? > '$TMP/$1.exit'; sleep 600"
}
screen_of() { tmuxc capture-pane -p -t "$1"; }
# wait_for NAME TEXT [ROW]: up to 30 s for TEXT on the screen (or on row ROW).
wait_for() {
  for _ in $(seq 1 300); do
    if [ -n "${3:-}" ]; then
      screen_of "$1" | sed -n "${3}p" | grep -qF "$2" && return 0
    else
      screen_of "$1" | grep -qF "$2" && return 0
    fi
    sleep 0.1
  done
  screen_of "$1"
  return 1
}
exit_code() {
  for _ in $(seq 1 300); do [ -s "$TMP/$1.exit" ] && break; sleep 0.1; done
  cat "$TMP/$1.exit" 2>/dev/null
}

mkdir -p "$TMP/drive_c"
"$BUILD"/tools/make_sample_company "$TMP/company" >/dev/null
run_station export "$TMP/company"
wait_for export Esc-Wyjscie 25 || fail "the installed skelbo2 shows no viewer"
tmuxc send-keys -t export Escape
[ "$(exit_code export)" = 0 ] || { screen_of export; fail "the installed skelbo2 did not end with 0"; }
wait_for export "Koniec pracy programu Skelbo2" || fail "no closing line"
report=$TMP/company/dibalrms/tx.txt
copy="$TMP/drive_c/program files/dibalcom/tx.txt"
[ -s "$report" ] || fail "the installed skelbo2 wrote no DIBALRMS\\TX.TXT"
cmp "$report" "$copy" || fail "DibalCOM's copy differs from DIBALRMS\\TX.TXT"

# A company folder without firma.dbf: Quit writes error.log, which names the version.
mkdir -p "$TMP/nothing"
run_station quit "$TMP/nothing"
wait_for quit "Open error: firma.dbf" || fail "no error report for the missing firma.dbf"
tmuxc send-keys -t quit q
[ "$(exit_code quit)" = 1 ] || { screen_of quit; fail "Quit did not end with 1"; }
grep -qaF "   Version           : $VERSION" "$TMP/nothing/error.log" ||
  fail "error.log does not name version $VERSION"
echo "package: the unpacked skelbo2 wrote TX.TXT ($(stat -c %s "$report") bytes) and DibalCOM's copy; error.log names $VERSION"

# The service's own command line on the sample company, with the settings of
# a copy of /etc/default/skelbo2 pointed at it: unattended, no terminal.
sed -e "s|^SKELBO2_COMPANY_DIR=.*|SKELBO2_COMPANY_DIR=$TMP/company|" -e "s|^SKELBO2_DRIVE_C=.*|SKELBO2_DRIVE_C=$TMP/drive_c|" \
  "$PKG/etc/default/skelbo2" >"$TMP/default"
rm -f "$copy"
exec_start=$(sed -n 's/^ExecStart=//p' "$UNITS/skelbo2-export.service" | sed -e 's/\$\$/$/g' -e "s|/usr/bin/skelbo2|$PKG/usr/bin/skelbo2|")
(set -a && . "$TMP/default" && export SKELBO2_UNATTENDED=1 && unset TERM &&
  eval "setsid -w $exec_start" </dev/null >"$TMP/unattended.out" 2>"$TMP/unattended.err") ||
  { cat "$TMP/unattended.err"; fail "the service's command did not end with 0"; }
cmp "$report" "$copy" || fail "the service's command made no copy for DibalCOM"
grep -q 'TX.TXT dla DibalCOM: zastapiony' "$TMP/unattended.out" || fail "the service's command printed no log entry"
echo "package: the service's command exported the sample company unattended"

# Errors fail; warnings and notes (-I) are printed, to be judged by a person.
lintian --display-info --fail-on error "$DEB" >"$TMP/lintian.log" 2>&1 || lintian_status=$?
grep -v 'running with root privileges' "$TMP/lintian.log" || true
[ "${lintian_status:-0}" = 0 ] || fail "lintian finds errors in $(basename "$DEB")"
echo "package: lintian finds no error"

# --- the Windows zip --------------------------------------------------------------------

if ! bash scripts/deps.sh --windows >/dev/null 2>&1; then
  echo "Windows zip skipped: mingw-w64 is not installed and cannot be installed here."
else
  if [ ! -f "$BUILD_WIN/CMakeCache.txt" ]; then
    cmake --preset windows -B "$BUILD_WIN" "${launcher[@]}" >/dev/null
  fi
  ninja -C "$BUILD_WIN" skelbo2 >/dev/null
  ZIP=$BUILD_WIN/skelbo2-${VERSION}-win64.zip
  rm -f "$ZIP"
  (cd "$BUILD_WIN" && cpack -G ZIP >"$TMP/cpack-zip.log" 2>&1) || { cat "$TMP/cpack-zip.log"; fail "cpack -G ZIP"; }
  [ -f "$ZIP" ] || { cat "$TMP/cpack-zip.log"; fail "cpack made no $ZIP"; }
  listed=$(cmake -E tar tf "$ZIP" | sort | tr '\n' ' ')
  [ "$listed" = "README.txt skelbo2.exe " ] || fail "the zip holds: $listed(wanted README.txt skelbo2.exe)"
  mkdir -p "$TMP/zip"
  zip_path=$(realpath "$ZIP")
  (cd "$TMP/zip" && cmake -E tar xf "$zip_path")
  readme=$TMP/zip/README.txt
  lines=$(wc -l <"$readme")
  crlf=$(grep -c $'\r$' "$readme" || true)
  [ "$lines" -gt 0 ] && [ "$crlf" = "$lines" ] && [ "$(tail -c 2 "$readme" | od -An -c | tr -d ' ')" = '\r\n' ] ||
    fail "README.txt: $crlf of $lines lines end in CR LF"
  [ "$(head -c 3 "$readme" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "README.txt does not begin with UTF-8's byte order mark"
  grep -qF "skelbo2 $VERSION" "$readme" || fail "README.txt does not name version $VERSION"
  # Its keys and marker files are checked against the README by
  # scripts/check_man_pages.sh (CTest); here, that the zip carries that text.
  cmp <(tail -c +4 "$readme" | sed 's/\r$//') <(sed "s/@PROJECT_VERSION@/$VERSION/" packaging/windows/README.txt) ||
    fail "README.txt in the zip is not packaging/windows/README.txt"
  # Only Windows' own DLLs: the C and C++ runtimes and the threads are linked in.
  dlls=$(x86_64-w64-mingw32-objdump -p "$TMP/zip/skelbo2.exe" | sed -n 's/^\tDLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
  for dll in $dlls; do
    case $dll in
      kernel32.dll | user32.dll | advapi32.dll | msvcrt.dll | shell32.dll | ws2_32.dll | api-ms-win-*) ;;
      gdi32.dll | winspool.drv) ;;  # printing: pages through GDI, jobs through the spooler
      *) fail "skelbo2.exe needs $dll beside it" ;;
    esac
  done
  echo "package: $(basename "$ZIP") holds skelbo2.exe (DLLs: $(echo $dlls)) and README.txt ($lines lines, CR LF)"
fi

echo "Package stage passed in $(($(date +%s) - start)) s"
