#!/usr/bin/env bash
# Fails when the manual pages of skelbo2 and the README's administrator part,
# which is the source of what the pages say, have drifted apart: every key,
# marker file and environment variable named there must be named in the
# English page (man/skelbo2.1) and in the Polish one (man/pl/skelbo2.1), and
# each page must have its usual sections. The Windows zip's README.txt
# (packaging/windows/README.txt) must name the keys and marker files (the
# variables there are mostly Linux's). Prints what is missing where.
#
# What counts, from the part of README.md under "## For the shop's administrator":
#   keys:       the first column of the viewer's key table, and every
#               Ctrl-/Alt-/Shift- combination, F key, Esc, Enter, Tab and
#               Backspace named anywhere in that part;
#   markers:    the names in `backticks` under "### Marker files";
#   variables:  the names in `backticks` in the first column of the table under
#               "### Settings from the environment".
# A name is found in a page as a word of its own (Alt-F5 does not count for
# F5), after the page's escapes are undone (\- is -, \e is \, fonts dropped).
#
# Usage: scripts/check_man_pages.sh [source root]   (default: this repository)
set -euo pipefail
root=${1:-"$(cd "$(dirname "$0")/.." && pwd)"}
cd "$root"
export LC_ALL=C.UTF-8

ENGLISH_SECTIONS=("NAME" "SYNOPSIS" "DESCRIPTION" "KEYS" "FILES" "ENVIRONMENT" "EXIT STATUS" "EXAMPLES" "SEE ALSO")
POLISH_SECTIONS=("NAZWA" "SKŁADNIA" "OPIS" "KLAWISZE" "PLIKI" "ŚRODOWISKO" "KOD WYJŚCIA" "PRZYKŁADY" "ZOBACZ TAKŻE")

admin=$(awk '/^## For the shop.s administrator/ { on = 1; next } /^## / { on = 0 } on' README.md)
# section TITLE: the lines of the administrator part under "### TITLE".
section() { awk -v t="### $1" '$0 == t { on = 1; next } /^#/ { on = 0 } on' <<<"$admin"; }

# The first column of a Markdown table, less its heading row and rule.
table_names() { awk -F'|' '/^\|/ && ++row > 2 { print $2 }'; }
# The names in `backticks`.
quoted() { { grep -oE '`[^`]+`' || true; } | tr -d '`'; }

keys=$( { section "The viewer's keys" | table_names | tr ',' '\n'
          grep -oP '(?<![\w-])((Ctrl|Alt|Shift)-[A-Za-z0-9]+|F[0-9]{1,2}|Esc|Enter|Tab|Backspace)(?![\w-])' <<<"$admin" || true
        } | sed 's/^ *//; s/ *$//; /^$/d' | sort -u)
markers=$(section "Marker files" | quoted | sort -u)
variables=$(section "Settings from the environment" | table_names | quoted | { grep -E '^[A-Z][A-Z0-9_]*$' || true; } |
            sort -u)

problems=()
# Too few names means the README's layout changed under this script, which
# would then check nothing.
count() { local lines=(); [ -z "$1" ] || mapfile -t lines <<<"$1"; echo ${#lines[@]}; }
n_keys=$(count "$keys") n_markers=$(count "$markers") n_variables=$(count "$variables")
[ "$n_keys" -ge 15 ] || problems+=("README.md: only $n_keys keys found in the administrator part (has the key table moved?)")
[ "$n_markers" -ge 8 ] || problems+=("README.md: only $n_markers marker files found under \"### Marker files\"")
[ "$n_variables" -ge 10 ] || problems+=("README.md: only $n_variables variables found under \"### Settings from the environment\"")

# missing_in FILE: of the "kind<TAB>name" lines on its input, those whose name
# FILE does not hold as a word of its own, once the escapes this project's
# pages use are undone (a section: a .SH line of that heading); one perl for
# all the names.
missing_in() {
  perl -CSD -e '
    open(my $f, "<:encoding(UTF-8)", $ARGV[0]) or die "$ARGV[0]: $!\n";
    local $/; my $text = <$f>; $/ = "\n";
    $text =~ s/\\f(\[[^]]*\]|\([A-Z]{2}|[BIRP])//g;
    $text =~ s/\\[&%c]//g;
    $text =~ s/\\~/ /g;
    $text =~ s/\\-/-/g;
    $text =~ s/\\(e|\(rs)/\\/g;
    while (my $line = <STDIN>) {
      chomp $line;
      my ($kind, $name) = split /\t/, $line, 2;
      next unless defined $name && length $name;
      my $found = $kind eq "section" ? $text =~ /^\.SH "?\Q$name\E"?$/m
                                     : $text =~ /(?<![\w-])\Q$name\E(?![\w-])/;
      print "$kind $name\n" unless $found;
    }' "$1"
}

# check_page FILE CODING KINDS HEADING...: CODING utf-8 wants the coding line;
# KINDS is "all" or "keys markers".
check_page() {
  local page=$1 coding=$2 kinds=$3
  shift 3
  if [ ! -f "$page" ]; then
    problems+=("$page: missing")
    return
  fi
  local missing
  missing=$( { sed 's/^/key\t/' <<<"$keys"; sed 's/^/marker file\t/' <<<"$markers"
               [ "$kinds" != all ] || sed 's/^/environment variable\t/' <<<"$variables"
               [ $# -eq 0 ] || printf 'section\t%s\n' "$@"; } | missing_in "$page")
  while read -r line; do
    [ -z "$line" ] || problems+=("$page: $line")
  done <<<"$missing"
  if [ "$coding" = utf-8 ] && [ "$(head -1 "$page")" != '.\" -*- coding: UTF-8 -*-' ]; then
    problems+=("$page: first line .\\\" -*- coding: UTF-8 -*- (groff reads the page as Latin-1 without it)")
  fi
}

check_page man/skelbo2.1 ascii all "${ENGLISH_SECTIONS[@]}"
check_page man/pl/skelbo2.1 utf-8 all "${POLISH_SECTIONS[@]}"
check_page packaging/windows/README.txt none "keys markers"

if [ ${#problems[@]} -gt 0 ]; then
  echo "man pages: out of step with README.md's administrator part; missing:" >&2
  printf '  %s\n' "${problems[@]}" >&2
  exit 1
fi
echo "man pages: $n_keys keys, $n_markers marker files and $n_variables environment variables of the README are in both pages; its keys and marker files are in README.txt"
