#!/bin/sh
# Sets up, builds and runs every test. Safe next to a real unit: every test
# that opens sockets or starts the editor runs in a private network namespace
# (tools/isolate.sh) and is skipped, with a message, where that is impossible.
#
#   tools/test.sh            the build and all its tests (GUI tests offscreen)
#   tools/test.sh --full     what CI runs (.ci/run), in three builds:
#     build-release  the whole suite built for release (g++, -O3, the benches
#                    built too) and run there once, with each suite's tests
#                    shuffled in an order fixed by a seed;
#     build-fuzz     clang with AddressSanitizer+UBSan (and the fuzzers'
#                    coverage): every test but the package test, stack frames
#                    kept after return and leaks checked at each program's
#                    exit; then the random user for 300 s (tools/explore.sh)
#                    and every fuzz target for 60 s (tools/fuzz.sh);
#     build-tsan     clang with ThreadSanitizer: the link tests.
#   Each build compiles its sources a few to a unit (TIRO_UNITY), and the
#   next build compiles at the lowest priority while the tests of the one
#   before run (they mostly wait on the unit and the timers), so the tests
#   keep the processor whenever they want it. Each stage's time is listed at
#   the end.
set -e
cd "$(dirname "$0")/.."
sh tools/deps.sh

JOBS=$(nproc 2>/dev/null || echo 2)
# The tests mostly wait on a unit's answers and the editor's timers, not on
# the processor: twice as many run at once as there are cores.
TEST_JOBS=$((JOBS * 2))
SHUFFLE_SEED=3
# How long CI's random user runs, and may then shrink what it found.
EXPLORE_SECONDS=300
EXPLORE_SHRINK_SECONDS=300
export QT_QPA_PLATFORM=offscreen
# The sanitizer builds' compiler (tools/deps.sh installs it; tools/fuzz.sh
# says why this one).
SAN_CC=clang-19
SAN_CXX=clang++-19
# Its symbolizer names the functions and lines of a sanitizer's report.
SYMBOLIZER=/usr/lib/llvm-19/bin/llvm-symbolizer
export ASAN_SYMBOLIZER_PATH="${ASAN_SYMBOLIZER_PATH:-$SYMBOLIZER}"
export TSAN_OPTIONS="external_symbolizer_path=$SYMBOLIZER${TSAN_OPTIONS:+:$TSAN_OPTIONS}"

TIMES=""
stage_start() { echo "== $1"; STAGE=$1; STARTED=$(date +%s); }
stage_end() { TIMES="$TIMES$(printf '%-44s %5d s' "$STAGE" $(($(date +%s) - STARTED)))
"; }

configure() {  # build-dir, cmake options
  cmake -S . -B "$1" -G Ninja $2 >/dev/null
}

if [ "$1" != "--full" ]; then
  stage_start "build: build"
  configure build "-DCMAKE_BUILD_TYPE=RelWithDebInfo"
  cmake --build build -j "$JOBS"
  stage_end
  stage_start "build: tests"
  ctest --test-dir build --output-on-failure -j "$TEST_JOBS" --timeout 900
  stage_end
  printf '== times\n%s' "$TIMES"
  exit 0
fi

# A build at the lowest priority beside the tests of the stage before: its
# output goes to DIR.log, its time and status to DIR.time and DIR.status.
BG_PID=""
background_build() {  # build-dir, cmake target or "all"
  BG_DIR=$1
  rm -f "$1.status" "$1.time"
  # A session of its own, so that a failing stage ends the whole build.
  setsid sh -c '
    started=$(date +%s)
    status=0
    nice -n 19 cmake --build "$1" -j "$2" --target "$3" >"$1.log" 2>&1 || status=$?
    echo $(($(date +%s) - started)) >"$1.time"
    echo "$status" >"$1.status"' background-build "$1" "$JOBS" "$2" &
  BG_PID=$!
}
# Waits for the background build; what is left of it is built in front, so
# its time counts as a stage of its own.
finish_background_build() {
  wait "$BG_PID" || true
  BG_PID=""
  TIMES="$TIMES$(printf '%-44s %5d s' "$BG_DIR: build (beside the tests)" "$(cat "$BG_DIR.time")")
"
  if [ "$(cat "$BG_DIR.status")" != 0 ]; then
    tail -50 "$BG_DIR.log"
    echo "build of $BG_DIR failed (whole log: $BG_DIR.log)"
    exit 1
  fi
}
trap '[ -n "$BG_PID" ] && kill -- -"$BG_PID" 2>/dev/null; true' EXIT

UNITY="-DTIRO_UNITY=ON"

# Once, in the build whose optimiser shows a dangling reference or
# undefined behaviour first (-O3); the benches are built there, not run.
# A test that passes only after the tests before it hides a fault, so each
# suite's tests run in another order than written, the same order every
# run (GTEST_RANDOM_SEED). Tests that need a program of their own have one
# (tests/CMakeLists.txt, PROCESSES).
stage_start "build-release: build"
configure build-release "-DCMAKE_BUILD_TYPE=Release $UNITY"
cmake --build build-release -j "$JOBS"
stage_end

# The sanitizer build, where the fuzz targets are (tools/fuzz.sh): every test
# under AddressSanitizer+UBSan, and the windows for the dispatcher's target.
sh tools/fuzz.sh --configure "$UNITY"
background_build build-fuzz all

stage_start "build-release: tests"
GTEST_SHUFFLE=1 GTEST_RANDOM_SEED=$SHUFFLE_SEED \
  ctest --test-dir build-release --output-on-failure -j "$TEST_JOBS" --timeout 900
stage_end

stage_start "build-fuzz: build (what was left)"
finish_background_build
cmake --build build-fuzz -j "$JOBS"
stage_end

configure build-tsan "-DCMAKE_BUILD_TYPE=Debug -DTIRO_GUI=OFF -DTIRO_BENCH=OFF -DTIRO_SANITIZE=thread $UNITY
  -DCMAKE_C_COMPILER=$SAN_CC -DCMAKE_CXX_COMPILER=$SAN_CXX"
background_build build-tsan link_label_tests

# A stack frame stays poisoned after its function returns, so a hook left
# over a finished test's locals is reported where it is called. Leaks are
# checked at each test program's exit, Qt's own set aside. The package test
# runs none of our code.
stage_start "build-fuzz: tests"
ASAN_OPTIONS="detect_stack_use_after_return=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}" \
LSAN_OPTIONS="suppressions=$PWD/tests/fuzz/qt-leaks.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}" \
  ctest --test-dir build-fuzz --output-on-failure -j "$TEST_JOBS" -E '^package_tests$' --timeout 900
stage_end

stage_start "build-tsan: build (what was left)"
finish_background_build
cmake --build build-tsan -j "$JOBS" --target link_label_tests
stage_end
stage_start "build-tsan: link tests"
ctest --test-dir build-tsan --output-on-failure -j "$TEST_JOBS" -L link --timeout 900
stage_end

# The random user (tools/explore.sh) in the sanitizer build, for a bounded
# time from a seed that changes with each commit and is printed; a
# sequence that breaks a rule is shrunk before the run fails.
stage_start "build-fuzz: random user, $EXPLORE_SECONDS s"
EXPLORE_BUILD=build-fuzz EXPLORE_JOBS=$JOBS EXPLORE_SHRINK_SECONDS=$EXPLORE_SHRINK_SECONDS sh tools/explore.sh "$EXPLORE_SECONDS"
stage_end
stage_start "build-fuzz: fuzz targets, 60 s each"
sh tools/fuzz.sh 60 2
stage_end
printf '== times\n%s' "$TIMES"
