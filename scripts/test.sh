#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds Quillet (Rus) and runs every test:
# the suite, the suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer, the Windows cross-build of the association
# code, and a bounded run of each fuzzer.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh

JOBS=$(nproc)
export QT_QPA_PLATFORM=offscreen
export CTEST_OUTPUT_ON_FAILURE=1

echo "== build and test"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLET_BUILD_BENCH=ON
cmake --build build -j "$JOBS"
ctest --test-dir build -j "$JOBS" --timeout 600

echo "== build and test with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILLET_SANITIZE=ON -DQUILLET_BUILD_BENCH=OFF
cmake --build build-asan -j "$JOBS"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:halt_on_error=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0 \
  ctest --test-dir build-asan -j "$JOBS" --timeout 1200

if [ -x scripts/check-windows-build.sh ]; then
  echo "== Windows cross-build of the association code"
  ./scripts/check-windows-build.sh
fi

if [ -x scripts/run-fuzzers.sh ]; then
  echo "== fuzzers"
  ./scripts/run-fuzzers.sh
fi

echo "== all tests passed"
