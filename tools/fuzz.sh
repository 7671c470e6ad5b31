#!/bin/sh
# Builds the fuzz targets of tests/fuzz with clang (libFuzzer, AddressSanitizer
# and UBSan) and runs every target for a bounded time, a few at once. A crash,
# a leak, a sanitizer report or a broken rule fails the run; the input that
# did it is left in build-fuzz/fuzz-artifacts/.
#
#   tools/fuzz.sh [SECONDS [JOBS]]    each target SECONDS (60), JOBS at once (2)
#   tools/fuzz.sh --configure [CMAKE OPTIONS]
#                                     only sets up build-fuzz (clang, the
#                                     sanitizers, the windows), where
#                                     tools/test.sh --full also builds every
#                                     test it runs under the sanitizers
#
# The compiler is clang 19 (tools/deps.sh installs it), for its sanitizer
# runtime: clang 14's (and g++ 12's) takes a block of dynamic thread-local
# storage that its own allocator handed out at a page's 16th byte for one of
# glibc's own, with a header in front, and reads a size from the bytes
# there. The leak check then scans a range that does not exist and crashes
# at the program's exit. Every GUI test program loads such a block: the JPEG
# library's, dlopened by Qt's JPEG plugin for the windows' art, so whether a
# program died that way hung on where its heap happened to put that block.
# From clang 17 on the runtime asks its allocator where the block begins
# and how long it is.
#
# What a run finds that is new is kept in build-fuzz/fuzz-corpus/<target>, so
# the next run starts from there.
set -e
cd "$(dirname "$0")/.."
# Absolute: a target may change its current folder (the main window does).
DIR=$PWD/build-fuzz
# The symbolizer of the compiler below names the functions in a report.
export ASAN_SYMBOLIZER_PATH="${ASAN_SYMBOLIZER_PATH:-/usr/lib/llvm-19/bin/llvm-symbolizer}"

if [ "$1" = "--one" ]; then  # --one TARGET SECONDS: one target, its log beside it
  t=$2; secs=$3
  mkdir -p "$DIR/fuzz-corpus/$t" "$DIR/fuzz-artifacts" "$DIR/fuzz-logs"
  log="$DIR/fuzz-logs/$t.log"
  # A target with no kept regressions has no folder in a fresh checkout.
  regressions=""
  [ -d "tests/fuzz/regressions/$t" ] && regressions="$PWD/tests/fuzz/regressions/$t"
  # The dispatcher drives the real windows, whose TCP client dials the
  # addresses the answers name: it runs offscreen where only loopback exists.
  runner=""
  if [ "$t" = dispatcher ]; then
    runner="sh tools/isolate.sh"
    export QT_QPA_PLATFORM=offscreen
    export LSAN_OPTIONS="suppressions=$PWD/tests/fuzz/qt-leaks.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
  fi
  status=0
  # libFuzzer's own failure code would be 77, the isolation's "skipped".
  $runner "$DIR/tests/fuzz/tiro-fuzz-$t" -max_total_time="$secs" -max_len=30000 -timeout=10 \
      -error_exitcode=1 -timeout_exitcode=1 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$DIR/fuzz-artifacts/$t-" \
      "$DIR/fuzz-corpus/$t" "$DIR/fuzz-seeds/$t" $regressions >"$log" 2>&1 || status=$?
  if [ "$status" -eq 0 ]; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    cov=$(grep -E '^#[0-9]+.*(DONE|pulse|NEW|REDUCE)' "$log" | tail -1 | sed -n 's/.*\(cov: [0-9]*\).*\(ft: [0-9]*\).*/\1 \2/p')
    echo "fuzz $t: ok, $runs runs in ${secs}s, $rate runs/s, $cov"
  elif [ -n "$runner" ] && [ "$status" -eq 77 ] && grep -q '^SKIPPED' "$log"; then
    echo "fuzz $t: skipped, no private network namespace here ($(tail -1 "$log"))"
  else
    echo "fuzz $t: FAILED (see $log)"
    grep -E 'ERROR|rule broken|SUMMARY|runtime error' "$log" | head -5
    exit 1
  fi
  exit 0
fi

CONFIGURE_ONLY=""
if [ "$1" = "--configure" ]; then
  CONFIGURE_ONLY=1
  shift
fi
cmake -S . -B "$DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++-19 -DCMAKE_C_COMPILER=clang-19 \
  -DTIRO_BENCH=OFF -DTIRO_FUZZ=ON -DTIRO_SANITIZE=address,undefined ${CONFIGURE_ONLY:+"$@"} >/dev/null
[ -n "$CONFIGURE_ONLY" ] && exit 0

SECS=${1:-60}
JOBS=${2:-2}
TARGETS="assembler answers files number-entry dispatcher"
cmake --build "$DIR" -j "$(nproc 2>/dev/null || echo 2)" --target tiro-fuzz-seeds \
  $(for t in $TARGETS; do printf 'tiro-fuzz-%s ' "$t"; done)
"$DIR/tests/fuzz/tiro-fuzz-seeds" "$DIR/fuzz-seeds"
printf '%s\n' $TARGETS |
  xargs -P "$JOBS" -I{} sh tools/fuzz.sh --one {} "$SECS"
