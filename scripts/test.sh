#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds Quillet (Rus) and runs every test:
# the suite, the suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer, fxtconv.exe built without Qt against fxtconv,
# the whole editor for Windows with every suite under Wine and its packages,
# a bounded run of each fuzzer, and the Debian package installed, started
# and removed again.
set -euo pipefail
cd "$(dirname "$0")/.."

# Each stage ends with a line "-- stage <stage>: N s (CPU M s)", and the run
# ends with all of them again, so that the time budget can be read off any
# log. The CPU seconds (user and system, of every process the stage waited
# for) tell a slow stage from a busy machine.
STAGE_TIMES=()
stage_name=""
stage_start=$SECONDS
stage_cpu_start=0
TIMES_FILE=$(mktemp)
cpu_seconds() { # sets cpu: what the processes waited for so far have used
  times >"$TIMES_FILE" # in this shell: a subshell would count only its own
  cpu=$(awk 'NR == 2 { split($1, u, /[ms]/); split($2, s, /[ms]/)
    printf "%d", u[1] * 60 + u[2] + s[1] * 60 + s[2] }' "$TIMES_FILE")
}
stage() { # ends the running stage and starts the next one (none for "")
  local cpu
  cpu_seconds
  if [ -n "$stage_name" ]; then
    local line="$stage_name: $((SECONDS - stage_start)) s (CPU $((cpu - stage_cpu_start)) s)"
    echo "-- stage $line"
    STAGE_TIMES+=("$line")
  fi
  stage_name=$1
  stage_start=$SECONDS
  stage_cpu_start=$cpu
}

stage "setup"
./scripts/setup.sh --test

JOBS=$(nproc)
export QT_QPA_PLATFORM=offscreen
export CTEST_OUTPUT_ON_FAILURE=1

LOG_DIR=$(mktemp -d)
on_exit() {
  local rc=$?
  rm -rf "$LOG_DIR" "$TIMES_FILE"
  if [ "$rc" -ne 0 ] && [ -n "$stage_name" ]; then
    echo "-- stage $stage_name failed after $((SECONDS - stage_start)) s (exit $rc); stages done before it:"
    if ((${#STAGE_TIMES[@]})); then printf '   %s\n' "${STAGE_TIMES[@]}"; fi
  fi
}
trap on_exit EXIT

echo "== build and test"
stage "build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLET_BUILD_TESTS=ON -DQUILLET_BUILD_BENCH=ON
cmake --build build -j "$JOBS"
stage "tests"
ctest --test-dir build -j "$JOBS" --timeout 600 | tee "$LOG_DIR/plain.log"

# The builds after the first one precompile their common headers
# (cmake/QuilletPch.cmake): nothing is cached here, and the first build,
# made as a developer makes it, has shown any missing #include already.
export QUILLET_PCH=ON

echo "== build and test with AddressSanitizer and UndefinedBehaviorSanitizer"
stage "sanitizer build"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILLET_SANITIZE=ON -DQUILLET_BUILD_BENCH=OFF
cmake --build build-asan -j "$JOBS"
stage "sanitizer tests"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:halt_on_error=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0 \
  ctest --test-dir build-asan -j "$JOBS" --timeout 1200 | tee "$LOG_DIR/asan.log"

echo "== fxtconv for Windows without Qt, against fxtconv"
stage "fxtconv for Windows"
JOBS=$JOBS ./scripts/test-windows.sh --fxtconv-only build

echo "== the editor for Windows with Qt: its suites under Wine, the zip, the installer, quillet.exe driven"
stage "editor for Windows"
JOBS=$JOBS ./scripts/test-windows-qt.sh build

if [ -x scripts/run-fuzzers.sh ]; then
  echo "== fuzzers"
  stage "fuzzers"
  ./scripts/run-fuzzers.sh
fi

if [ -x scripts/check-package.sh ]; then
  echo "== Debian package: lintian, install, run, remove"
  stage "package"
  JOBS=$JOBS ./scripts/check-package.sh
fi

stage ""
echo "== time per stage"
printf '   %s\n' "${STAGE_TIMES[@]}"
cpu_seconds
echo "   all: $SECONDS s (CPU $cpu s)"

# One closing line over both runs of the suite.
total=$(grep -ho "tests failed out of [0-9]*" "$LOG_DIR"/*.log | awk '{s += $5} END {print s + 0}')
skipped=$(cat "$LOG_DIR"/*.log | grep -c "(Skipped)$" || true)
echo "== all tests passed"
echo "tests: $((total - skipped)) passed, 0 failed, $skipped skipped"
