#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build and run Quillet (Rus)
# (scripts/run.sh), or with --test also what the tests, benchmarks, fuzzers,
# the Windows build and the package check need (scripts/test.sh).
#
#   scripts/setup.sh          # the editor and fxtconv
#   scripts/setup.sh --test   # and the whole test toolchain
set -euo pipefail

# What building and running the editor and fxtconv needs. A package goes
# here only when the programs cannot be built or used without it.
EDITOR_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libgettextpo-dev        # fxtconv reads and writes PO catalogues with gettext's library
  libhunspell-dev         # spelling checked with Hunspell
  shared-mime-info desktop-file-utils   # the ".fxt" association refreshes the desktop's caches
)

# What only the tests, benchmarks, fuzzing, the Windows build and the
# package check need.
TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  g++-mingw-w64-x86-64-posix googletest wine64   # the Windows build and its suites
  nsis unzip              # the Windows installer; the portable zip unpacked
  xdotool xclip           # the editor driven under Wine: keys and the clipboard
  xdg-utils
  libfile-mimeinfo-perl   # "mimetype": xdg-mime query filetype outside a desktop session
  fonts-dejavu-core       # a font for text metrics on the offscreen platform
  lintian appstream man-db  # the package check: lintian, appstreamcli, man
  librsvg2-bin            # rsvg-convert for scripts/render-icons.sh
  python3                 # scripts/check-layers.py, the test files of scripts/test-windows.sh
  xvfb openbox            # a real X server with a window manager: bench/window/window_bench.py, the editor under Wine
  acl attr                # setfacl, setfattr: the save tests give files ACLs and extended attributes
  gettext                 # msgattrib, msgmerge, msgfmt: the PO round trip of the row states
  hunspell-ru             # the Russian dictionary the spelling tests also check with
  libnuspell-dev          # bench/spelling compares Nuspell with the Hunspell the editor uses
)

PACKAGES=("${EDITOR_PACKAGES[@]}")
case "${1:-}" in
  "") ;;
  --test) PACKAGES+=("${TEST_PACKAGES[@]}") ;;
  *) echo "usage: scripts/setup.sh [--test]" >&2; exit 2 ;;
esac

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
