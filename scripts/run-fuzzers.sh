#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each for a bounded time, starting from
# its seed corpus in fuzz/corpus/<target>/. Fails on any finding (crash,
# broken invariant, leak, sanitizer report, time-out).
#
#   FUZZ_SECONDS=600 scripts/run-fuzzers.sh           # longer runs
#   FUZZ_TARGETS="fuzz_fxt" scripts/run-fuzzers.sh    # one target
#   FUZZ_JOBS=8 scripts/run-fuzzers.sh                # parallel workers
#   FUZZ_AT_ONCE=1 scripts/run-fuzzers.sh             # one target after the other
#
# New inputs found go to build-fuzz/corpus/<target>/ (never into the
# repository); a finding is written to build-fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."

SECONDS_EACH=${FUZZ_SECONDS:-60}
JOBS=${FUZZ_JOBS:-1}
BUILD=build-fuzz

CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUILLET_BUILD_FUZZ=ON -DQUILLET_BUILD_TESTS=OFF -DQUILLET_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer" \
  >/dev/null

ALL_TARGETS=(fuzz_fontmap fuzz_fxt fuzz_recent fuzz_tokens fuzz_textform fuzz_po)
TARGETS=()
if [ -n "${FUZZ_TARGETS:-}" ]; then
  read -r -a TARGETS <<<"$FUZZ_TARGETS"
else
  defined=$(ninja -C "$BUILD" -t targets all 2>/dev/null || true)
  for t in "${ALL_TARGETS[@]}"; do
    if [ -d "fuzz/corpus/$t" ] && grep -q "^$t:" <<<"$defined"; then
      TARGETS+=("$t")
    else
      echo "note: $t is not defined by this build; skipped"
    fi
  done
fi

cmake --build "$BUILD" -j "$(nproc)" --target "${TARGETS[@]}"

mkdir -p "$BUILD/findings"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0

# Each run is one process (or JOBS workers); as many targets run side by
# side as the machine has cores for, so on 2 cores two at a time.
AT_ONCE=${FUZZ_AT_ONCE:-$(( $(nproc) / JOBS ))}
if [ "$AT_ONCE" -lt 1 ]; then AT_ONCE=1; fi

# Runs one target; its report goes to $BUILD/<target>.report.
fuzz_one() {
  local t=$1 work="$BUILD/corpus/$1" log="$BUILD/$1.log" report="$BUILD/$1.report"
  local parallel=()
  if [ "$JOBS" -gt 1 ]; then parallel=(-fork="$JOBS"); fi
  mkdir -p "$work"
  if "$BUILD/$t" "$work" "fuzz/corpus/$t" "${parallel[@]}" \
       -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
       -max_len=65536 \
       -artifact_prefix="$BUILD/findings/$t-" -print_final_stats=1 >"$log" 2>&1; then
    # The last status line: executions so far, coverage, corpus, speed.
    { echo "== $t for ${SECONDS_EACH}s"
      grep -E "^#[0-9]+" "$log" | tail -1 || true
      echo "   inputs kept in $work: $(ls "$work" | wc -l)"; } >"$report"
  else
    { echo "== $t for ${SECONDS_EACH}s"
      tail -40 "$log"
      echo "!! $t found a fault; see $log and $BUILD/findings/"; } >"$report"
    return 1
  fi
}

rm -f "$BUILD"/*.report
echo "running ${#TARGETS[@]} targets for ${SECONDS_EACH}s each, $AT_ONCE at a time"
status=0
running=0
for t in "${TARGETS[@]}"; do
  if [ "$running" -ge "$AT_ONCE" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
  fuzz_one "$t" &
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
  wait -n || status=1
  running=$((running - 1))
done
for t in "${TARGETS[@]}"; do cat "$BUILD/$t.report"; done
exit $status
