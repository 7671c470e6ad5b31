#!/bin/sh
# Sets up, builds and runs every test. Safe next to a real unit: every test
# that opens sockets or starts the editor runs in a private network namespace
# (tools/isolate.sh) and is skipped, with a message, where that is impossible.
#
#   tools/test.sh            the build and all its tests (GUI tests offscreen)
#   tools/test.sh --full     also the sanitizer builds CI runs: the non-GUI
#                            tests under AddressSanitizer+UBSan and the link
#                            tests under ThreadSanitizer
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
fi
