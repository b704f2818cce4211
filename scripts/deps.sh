#!/usr/bin/env bash
# Makes sure the Debian packages skelbo2 builds and tests with are installed.
# As root it installs what is missing with apt-get; otherwise it names them.
# With --windows: the packages of the Windows build and its tests instead (the
# mingw-w64 cross compiler and Wine); fails when they cannot be installed.
set -euo pipefail

WINDOWS_PACKAGES=(
  g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev   # the cross compiler, POSIX threads
  wine wine64                                       # runs the Windows executables and tests
)

PACKAGES=(
  cmake ninja-build g++ pkg-config    # build
  ccache                              # rebuilds of the several build folders reuse compiled objects
  libncurses-dev                      # terminal
  libcups2-dev                        # printer queues (libcups)
  cups cups-daemon cups-client        # tests print real jobs through a private cupsd
  googletest libgtest-dev             # tests
  libbenchmark-dev                    # benchmarks
  tmux                                # end-to-end tests drive the real terminal
  qpdf poppler-utils                  # tests check the PDFs we write
  libcairo2-dev libfontconfig-dev     # page printing: pages drawn with Cairo, fonts found by fontconfig
  fonts-liberation2                   # Liberation Mono stands in for "Courier New"
  enscript ghostscript                # the rendering benchmark's reference (enscript | ps2pdf)
  clang-16 libclang-rt-16-dev         # fuzz targets (libFuzzer with AddressSanitizer, UndefinedBehaviorSanitizer)
  dpkg-dev                            # cpack's Debian package: dpkg-shlibdeps finds the libraries it depends on
  lintian                             # the package stage checks the Debian package
  man-db groff-base                   # the package stage renders the manual pages (man -l; the groff that man uses)
  systemd                             # the package stage checks the scheduled export's units (systemd-analyze verify)
)

if [ "${1:-}" = --windows ]; then
  PACKAGES=("${WINDOWS_PACKAGES[@]}")
fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null || exit 1
else
  echo "skelbo2 needs these Debian packages; install them as root with:" >&2
  echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
  exit 1
fi
