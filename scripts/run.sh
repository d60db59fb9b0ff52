#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds Quillet (Rus) and starts it, with
# the shipped FONTS.dtf beside the program. Arguments go to the editor
# (an FXT file to open).
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLET_BUILD_BENCH=ON
cmake --build build -j "$(nproc)" --target quillet
exec ./build/quillet "$@"
