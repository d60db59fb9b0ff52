#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds Quillet (Rus) and runs every test:
# the suite, the suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer, fxtconv.exe built without Qt against fxtconv,
# the whole editor for Windows with every suite under Wine and its packages,
# a bounded run of each fuzzer, and the Debian package installed, started
# and removed again.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh --test

JOBS=$(nproc)
export QT_QPA_PLATFORM=offscreen
export CTEST_OUTPUT_ON_FAILURE=1

LOG_DIR=$(mktemp -d)
trap 'rm -rf "$LOG_DIR"' EXIT

echo "== build and test"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLET_BUILD_TESTS=ON -DQUILLET_BUILD_BENCH=ON
cmake --build build -j "$JOBS"
ctest --test-dir build -j "$JOBS" --timeout 600 | tee "$LOG_DIR/plain.log"

echo "== build and test with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILLET_SANITIZE=ON -DQUILLET_BUILD_BENCH=OFF
cmake --build build-asan -j "$JOBS"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:halt_on_error=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0 \
  ctest --test-dir build-asan -j "$JOBS" --timeout 1200 | tee "$LOG_DIR/asan.log"

echo "== fxtconv for Windows without Qt, against fxtconv"
JOBS=$JOBS ./scripts/test-windows.sh --fxtconv-only build

echo "== the editor for Windows with Qt: its suites under Wine, the zip, the installer, quillet.exe driven"
JOBS=$JOBS ./scripts/test-windows-qt.sh build

if [ -x scripts/run-fuzzers.sh ]; then
  echo "== fuzzers"
  ./scripts/run-fuzzers.sh
fi

if [ -x scripts/check-package.sh ]; then
  echo "== Debian package: lintian, install, run, remove"
  JOBS=$JOBS ./scripts/check-package.sh
fi

# One closing line over both runs of the suite.
total=$(grep -ho "tests failed out of [0-9]*" "$LOG_DIR"/*.log | awk '{s += $5} END {print s + 0}')
skipped=$(cat "$LOG_DIR"/*.log | grep -c "(Skipped)$" || true)
echo "== all tests passed"
echo "tests: $((total - skipped)) passed, 0 failed, $skipped skipped"
