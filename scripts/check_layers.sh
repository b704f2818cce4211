#!/usr/bin/env bash
# Fails when a file includes a header from a layer above its own.
#
# Layers are folders, bottom up (docs/ARCHITECTURE.md):
#   platform < core < tables, console < print < pdf < report < app
# tables and console sit side by side: neither includes the other. Test
# helpers (testkit/, tests/) may be included by tests only (*_test.cpp and
# test-only headers, whose names contain "test" or begin with "recording_").
# Nothing above platform/ includes an OS, ncurses, CUPS or Cairo header
# outside its tests. testkit/, tests/, tools/, bench/ and fuzz/ may include
# anything.
#
# Usage: scripts/check_layers.sh [source root]   (default: this repository)
set -euo pipefail
root=${1:-"$(cd "$(dirname "$0")/.." && pwd)"}
cd "$root"

{ git ls-files -co --exclude-standard -- '*.h' '*.cpp' 2>/dev/null ||
  find . -path ./build -prune -o \( -name '*.h' -o -name '*.cpp' \) -print | sed 's|^\./||'; } |
  grep -v '^build' | xargs -r grep -Hn '^[[:space:]]*#[[:space:]]*include' |
  awk '
    BEGIN {
      rank["platform"] = 0; rank["core"] = 1; rank["tables"] = 2; rank["console"] = 2
      rank["print"] = 3; rank["pdf"] = 4; rank["report"] = 5; rank["app"] = 6
      os = "^(unistd|fcntl|dirent|termios|signal|poll|spawn|curses|ncurses|ncursesw|cairo|windows)\\.h$|^(sys|cups|cairo|ncursesw)/"
      bad = 0
    }
    {
      file = $0; sub(/:.*/, "", file)
      rest = substr($0, length(file) + 2); lineno = rest; sub(/:.*/, "", lineno)
      folder = file; sub(/\/.*/, "", folder)
      if (!(folder in rank)) next
      base = file; sub(/.*\//, "", base)
      test_file = (base ~ /_test\.cpp$/ || base ~ /test.*\.h$/ || base ~ /^recording_.*\.h$/)
      if (match(rest, /"[^"]+"/)) {
        header = substr(rest, RSTART + 1, RLENGTH - 2)
        if (index(header, "/") == 0) next
        target = header; sub(/\/.*/, "", target)
        if (!(target in rank)) {
          if ((target == "testkit" || target == "tests") && !test_file) {
            printf "%s:%s: includes the test helper %s\n", file, lineno, header > "/dev/stderr"; bad = 1
          }
          next
        }
        if (target != folder && rank[target] >= rank[folder]) {
          printf "%s:%s: %s/ includes %s from a layer that is not below it\n", file, lineno, folder, header > "/dev/stderr"
          bad = 1
        }
      } else if (match(rest, /<[^>]+>/)) {
        header = substr(rest, RSTART + 1, RLENGTH - 2)
        if (folder != "platform" && !test_file && header ~ os) {
          printf "%s:%s: %s/ includes <%s>; only platform/ may\n", file, lineno, folder, header > "/dev/stderr"
          bad = 1
        }
      }
    }
    END {
      if (!bad) print "layers: every include points downwards"
      exit bad
    }'
