#!/usr/bin/env bash
# Sets up a fresh Debian machine with what the editor needs, builds Quillet
# (Rus) and fxtconv, and starts the editor in the folder this script was
# called from, so that a relative file argument means what was typed. The
# shipped FONTS.dtf is put beside the program only when no map is there yet.
# Arguments go to the editor (an FXT file to open, or --help, --version).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

"$root/scripts/setup.sh"

# The tests and benchmarks stay configured once their libraries are there
# (scripts/test.sh installs them), so both scripts share build/ without
# switching it back and forth.
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
tests=OFF bench=OFF
installed libgtest-dev && installed libgmock-dev && tests=ON
installed libbenchmark-dev && bench=ON
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUILLET_BUILD_TESTS=$tests -DQUILLET_BUILD_BENCH=$bench >/dev/null
cmake --build "$root/build" -j "$(nproc)" --target quillet fxtconv
exec "$root/build/quillet" "$@"
