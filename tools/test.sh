#!/bin/sh
# Sets up, builds and runs every test. Safe next to a real unit: every test
# that opens sockets or starts the editor runs in a private network namespace
# (tools/isolate.sh) and is skipped, with a message, where that is impossible.
#
#   tools/test.sh            the build and all its tests (GUI tests offscreen)
#   tools/test.sh --full     also the sanitizer builds CI runs: the non-GUI
#                            tests under AddressSanitizer+UBSan and the link
#                            tests under ThreadSanitizer, the random-model
#                            sweep and the equaliser controls' tests under
#                            AddressSanitizer+UBSan in the fuzzing build, and
#                            every fuzz target for 60 s (tools/fuzz.sh)
set -e
cd "$(dirname "$0")/.."
sh tools/deps.sh

JOBS=$(nproc 2>/dev/null || echo 2)
export QT_QPA_PLATFORM=offscreen

run_suite() {  # build-dir, cmake options, ctest options
  dir=$1; opts=$2; shift 2
  echo "== $dir"
  cmake -S . -B "$dir" -G Ninja $opts >/dev/null
  cmake --build "$dir" -j "$JOBS"
  ctest --test-dir "$dir" --output-on-failure -j "$JOBS" "$@"
}

run_suite build "-DCMAKE_BUILD_TYPE=RelWithDebInfo" --timeout 900

if [ "$1" = "--full" ]; then
  run_suite build-asan "-DCMAKE_BUILD_TYPE=Debug -DTIRO_GUI=OFF -DTIRO_BENCH=OFF -DTIRO_SANITIZE=address,undefined" \
    --timeout 900
  run_suite build-tsan "-DCMAKE_BUILD_TYPE=Debug -DTIRO_GUI=OFF -DTIRO_BENCH=OFF -DTIRO_SANITIZE=thread" \
    -L link --timeout 900
  # Of the GUI tests, the sweep of every window over random models and the
  # equaliser controls (band tables, plot), which take values from outside,
  # run under the sanitizers; building and running every GUI test again
  # would double the run. They are built where the fuzz targets are: that
  # build has the windows under AddressSanitizer+UBSan for the dispatcher's
  # target anyway, and a second sanitizer build of them would cost minutes.
  dir=build-fuzz
  echo "== $dir"
  sh tools/fuzz.sh --configure
  cmake --build "$dir" -j "$JOBS" --target random_model_sweep_tests controls_tests
  ctest --test-dir "$dir" --output-on-failure -j "$JOBS" -R '^(random_model_sweep_tests|controls_tests)$' --timeout 900
  sh tools/fuzz.sh 60 2
fi
