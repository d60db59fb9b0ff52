#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each for a bounded time, starting from
# its seed corpus in fuzz/corpus/<target>/. Fails on any finding (crash,
# broken invariant, leak, sanitizer report, time-out).
#
#   FUZZ_SECONDS=600 scripts/run-fuzzers.sh           # longer runs
#   FUZZ_TARGETS="fuzz_fxt" scripts/run-fuzzers.sh    # one target
#   FUZZ_JOBS=8 scripts/run-fuzzers.sh                # parallel workers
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

status=0
for t in "${TARGETS[@]}"; do
  work="$BUILD/corpus/$t"
  mkdir -p "$work"
  echo "== $t for ${SECONDS_EACH}s"
  log="$BUILD/$t.log"
  parallel=()
  if [ "$JOBS" -gt 1 ]; then parallel=(-fork="$JOBS"); fi
  if "$BUILD/$t" "$work" "fuzz/corpus/$t" "${parallel[@]}" \
       -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
       -max_len=65536 \
       -artifact_prefix="$BUILD/findings/$t-" -print_final_stats=1 >"$log" 2>&1; then
    # The last status line: executions so far, coverage, corpus, speed.
    grep -E "^#[0-9]+" "$log" | tail -1 || true
    echo "   inputs kept in $work: $(ls "$work" | wc -l)"
  else
    status=1
    tail -40 "$log"
    echo "!! $t found a fault; see $log and $BUILD/findings/"
  fi
done
exit $status
