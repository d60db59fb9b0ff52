#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds Quillet (Rus) and fxtconv, and
# starts the editor in the folder this script was called from, so that a
# relative file argument means what was typed. The shipped FONTS.dtf is put
# beside the program only when no map is there yet. Arguments go to the
# editor (an FXT file to open).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

"$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLET_BUILD_BENCH=ON >/dev/null
cmake --build "$root/build" -j "$(nproc)" --target quillet fxtconv
exec "$root/build/quillet" "$@"
