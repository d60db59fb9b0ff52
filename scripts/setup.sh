#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build, run and test Quillet (Rus).
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libgettextpo-dev        # fxtconv reads and writes PO catalogues with gettext's library
  clang libclang-rt-14-dev
  g++-mingw-w64-x86-64-posix googletest wine64   # the Windows build and its suites
  shared-mime-info xdg-utils desktop-file-utils
  libfile-mimeinfo-perl   # "mimetype": xdg-mime query filetype outside a desktop session
  fonts-dejavu-core       # a font for text metrics on the offscreen platform
  lintian appstream man-db  # the package check: lintian, appstreamcli, man
  librsvg2-bin            # rsvg-convert for scripts/render-icons.sh
  xvfb openbox            # bench/window/window_bench.py: a real X server with a window manager
)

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
