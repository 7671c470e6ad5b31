#!/bin/sh
# Sets up, builds and runs every test. Safe next to a real unit: every test
# that opens sockets or starts the editor runs in a private network namespace
# (tools/isolate.sh) and is skipped, with a message, where that is impossible.
#
#   tools/test.sh            the build and all its tests (GUI tests offscreen)
#   tools/test.sh --full     what CI runs (.ci/run): the whole suite built
#                            for release (-O3, the benches built too) and run
#                            there once, with each suite's tests shuffled in
#                            an order fixed by a seed; every GUI test under
#                            AddressSanitizer+UBSan in the fuzzing build (clang,
#                            which has the windows for the dispatcher's target)
#                            with stack frames kept after return; the non-GUI
#                            tests under AddressSanitizer+UBSan; the link tests
#                            under ThreadSanitizer; the random user for 300 s
#                            in the fuzzing build (tools/explore.sh); and every
#                            fuzz target for 60 s (tools/fuzz.sh). Each stage's
#                            time is listed at the end.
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

TIMES=""
stage_start() { echo "== $1"; STAGE=$1; STARTED=$(date +%s); }
stage_end() { TIMES="$TIMES$(printf '%-34s %5d s' "$STAGE" $(($(date +%s) - STARTED)))
"; }

run_suite() {  # build-dir, cmake options, ctest options
  dir=$1; opts=$2; shift 2
  stage_start "$dir: build"
  cmake -S . -B "$dir" -G Ninja $opts >/dev/null
  cmake --build "$dir" -j "$JOBS"
  stage_end
  stage_start "$dir: tests"
  ctest --test-dir "$dir" --output-on-failure -j "$TEST_JOBS" "$@"
  stage_end
}

if [ "$1" != "--full" ]; then
  run_suite build "-DCMAKE_BUILD_TYPE=RelWithDebInfo" --timeout 900
else
  # Once, in the build whose optimiser shows a dangling reference or
  # undefined behaviour first (-O3); the benches are built there, not run.
  # A test that passes only after the tests before it hides a fault, so each
  # suite's tests run in another order than written, the same order every
  # run (GTEST_RANDOM_SEED). Tests that need a program of their own have one
  # (tests/CMakeLists.txt, PROCESSES).
  export GTEST_SHUFFLE=1 GTEST_RANDOM_SEED=$SHUFFLE_SEED
  run_suite build-release "-DCMAKE_BUILD_TYPE=Release" --timeout 900
  unset GTEST_SHUFFLE GTEST_RANDOM_SEED
  run_suite build-asan "-DCMAKE_BUILD_TYPE=Debug -DTIRO_GUI=OFF -DTIRO_BENCH=OFF -DTIRO_SANITIZE=address,undefined" \
    --timeout 900
  run_suite build-tsan "-DCMAKE_BUILD_TYPE=Debug -DTIRO_GUI=OFF -DTIRO_BENCH=OFF -DTIRO_SANITIZE=thread" \
    -L link --timeout 900
  # The GUI tests are built where the fuzz targets are: that build has the
  # windows under AddressSanitizer+UBSan for the dispatcher's target anyway,
  # and only what the GUI tests run is built there. A stack frame stays
  # poisoned after its function returns, so a hook left over a finished
  # test's locals is reported where it is called. Qt's own leaks are set
  # aside as in the fuzz runs. The package test runs none of our code.
  dir=build-fuzz
  stage_start "$dir: GUI tests build"
  sh tools/fuzz.sh --configure
  cmake --build "$dir" -j "$JOBS" --target gui_tests
  stage_end
  stage_start "$dir: GUI tests"
  ASAN_OPTIONS="detect_stack_use_after_return=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}" \
  LSAN_OPTIONS="suppressions=$PWD/tests/fuzz/qt-leaks.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}" \
    ctest --test-dir "$dir" --output-on-failure -j "$TEST_JOBS" -L gui -E '^package_tests$' --timeout 900
  stage_end
  # The random user (tools/explore.sh) in the same build, for a bounded
  # time from a seed that changes with each commit and is printed; a
  # sequence that breaks a rule is shrunk before the run fails.
  stage_start "$dir: random user, $EXPLORE_SECONDS s"
  EXPLORE_BUILD=$dir EXPLORE_JOBS=$JOBS EXPLORE_SHRINK_SECONDS=$EXPLORE_SHRINK_SECONDS sh tools/explore.sh "$EXPLORE_SECONDS"
  stage_end
  stage_start "$dir: fuzz targets, 60 s each"
  sh tools/fuzz.sh 60 2
  stage_end
  printf '== times\n%s' "$TIMES"
fi
