#!/usr/bin/env bash
# Checks scripts/check_man_pages.sh itself: on a copy of README.md, the pages
# and the Windows README.txt it passes, and each drift below (a name dropped
# from a page, a name added to the README, a section renamed, the README's
# layout changed) makes it fail naming exactly what is missing where.
#
# Usage: scripts/check_man_pages_test.sh [source root]
set -euo pipefail
root=${1:-"$(cd "$(dirname "$0")/.." && pwd)"}
checker=$root/scripts/check_man_pages.sh
TMP=$(mktemp -d "${TMPDIR:-/tmp}/skelbo2-manpages-XXXXXX")
trap 'rm -rf "$TMP"' EXIT

# file ~ perl substitution applied to it ~ a line the failure must print
CASES=(
  'man/pl/skelbo2.1 ~ s/^\.B M_KALK\n//m ~ man/pl/skelbo2.1: environment variable M_KALK'
  'man/skelbo2.1 ~ s/Alt-B/Alt-X/g ~ man/skelbo2.1: key Alt-B'
  'man/skelbo2.1 ~ s/(?<!-)\bF5\b/F6/g ~ man/skelbo2.1: key F5'
  'man/pl/skelbo2.1 ~ s/NORWEGIA\.TXT/NORWEGIA.DAT/g ~ man/pl/skelbo2.1: marker file NORWEGIA.TXT'
  'README.md ~ s/`KOPIA.TXT`/`KOPIA.TXT`, `ZAPAS.TXT` (a new switch)/ ~ man/skelbo2.1: marker file ZAPAS.TXT'
  'README.md ~ s/`KOPIA.TXT`/`KOPIA.TXT`, `ZAPAS.TXT` (a new switch)/ ~ man/pl/skelbo2.1: marker file ZAPAS.TXT'
  'README.md ~ s/^\| Esc \|/| Alt-Z | a new command |\n| Esc |/m ~ man/pl/skelbo2.1: key Alt-Z'
  'README.md ~ s/^\| `M_KALK` \|/| `M_KASA` | a new setting | none |\n| `M_KALK` |/m ~ man/skelbo2.1: environment variable M_KASA'
  'man/skelbo2.1 ~ s/^\.SH KEYS$/.SH BUTTONS/m ~ man/skelbo2.1: section KEYS'
  'man/pl/skelbo2.1 ~ s/^\.SH "ZOBACZ TAKŻE"$/.SH "ZOBACZ"/m ~ man/pl/skelbo2.1: section ZOBACZ TAKŻE'
  'man/pl/skelbo2.1 ~ s/\A[^\n]*\n// ~ man/pl/skelbo2.1: first line'
  'README.md ~ s/^### Marker files$/### Switches/m ~ README.md: only 0 marker files'
  'packaging/windows/README.txt ~ s/Alt-W/Alt-Q/g ~ packaging/windows/README.txt: key Alt-W'
  'packaging/windows/README.txt ~ s/DIBAL\.500/DIBAL.600/g ~ packaging/windows/README.txt: marker file DIBAL.500'
)

fresh_copy() {
  rm -rf "$TMP/tree"
  mkdir -p "$TMP/tree/man/pl" "$TMP/tree/packaging/windows"
  cp "$root/README.md" "$TMP/tree/"
  cp "$root/man/skelbo2.1" "$TMP/tree/man/"
  cp "$root/man/pl/skelbo2.1" "$TMP/tree/man/pl/"
  cp "$root/packaging/windows/README.txt" "$TMP/tree/packaging/windows/"
}

failed=0
fresh_copy
if ! out=$(bash "$checker" "$TMP/tree" 2>&1); then
  echo "FAILED: the unchanged pages do not pass:"; echo "$out"; failed=1
fi
for case in "${CASES[@]}"; do
  file=${case%% ~ *} rest=${case#* ~ }
  edit=${rest%% ~ *} want=${rest#* ~ }
  fresh_copy
  before=$(cat "$TMP/tree/$file")
  perl -0pi -e "$edit" "$TMP/tree/$file"
  if [ "$before" = "$(cat "$TMP/tree/$file")" ]; then
    echo "FAILED: $edit changed nothing in $file"; failed=1; continue
  fi
  if out=$(bash "$checker" "$TMP/tree" 2>&1); then
    echo "FAILED: $file after $edit passes the check"; failed=1
  elif ! grep -qF "  $want" <<<"$out"; then
    echo "FAILED: $file after $edit: the failure does not name \"$want\":"; echo "$out"; failed=1
  fi
done
[ $failed -eq 0 ] && echo "man page check: the unchanged pages pass, ${#CASES[@]} drifts are named"
exit $failed
