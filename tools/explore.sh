#!/bin/sh
# Runs the random user (tests/app/randomuser) for SECONDS: sequences drawn
# from SEED, each in a process and a network namespace of its own
# (tools/isolate.sh), a few at once. A sequence that breaks a rule is
# shrunk to the shortest step list that still breaks it, printed with its
# seed and the unit's frames, and written to DIR/found-*.steps, to be kept
# under tests/app/randomuser/found/ once understood. Exit status 1 when a
# rule was broken.
#
#   tools/explore.sh SECONDS [SEED]
#
# Without SEED, one is made from the commit checked out (or the time, out of
# git). EXPLORE_BUILD names the build (build), EXPLORE_JOBS how many run at
# once (2), EXPLORE_SHRINK_SECONDS how long shrinking may take (600); the
# reports go to EXPLORE_OUT ($EXPLORE_BUILD/explore/).
set -e
cd "$(dirname "$0")/.."
if [ $# -lt 1 ]; then
  echo "usage: tools/explore.sh SECONDS [SEED]" >&2
  exit 2
fi
SECS=$1
SEED=$2
if [ -z "$SEED" ]; then
  HEAD=$(git rev-parse HEAD 2>/dev/null || true)
  if [ -n "$HEAD" ]; then
    SEED=$(printf '%d' "0x$(echo "$HEAD" | cut -c1-10)")
  else
    SEED=$(date +%s)
  fi
fi
BUILD=${EXPLORE_BUILD:-build}
case "$BUILD" in /*) ;; *) BUILD=$PWD/$BUILD ;; esac
JOBS=${EXPLORE_JOBS:-2}
SHRINK=${EXPLORE_SHRINK_SECONDS:-600}
if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$BUILD" -j "$(nproc 2>/dev/null || echo 2)" --target random_user_tests tiro-explore
export QT_QPA_PLATFORM=offscreen
# In the sanitizer build: Qt's own leaks set aside, stack frames kept after
# return, as for the GUI tests there.
export LSAN_OPTIONS="suppressions=$PWD/tests/fuzz/qt-leaks.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export ASAN_OPTIONS="detect_stack_use_after_return=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export ASAN_SYMBOLIZER_PATH="${ASAN_SYMBOLIZER_PATH:-/usr/lib/llvm-19/bin/llvm-symbolizer}"
echo "random user: seed $SEED (tools/explore.sh $SECS $SEED runs it again)"
exec "$BUILD/tests/app/tiro-explore" --session "$BUILD/tests/app/random_user_tests" \
  --isolate "$PWD/tools/isolate.sh" --out "${EXPLORE_OUT:-$BUILD/explore}" --seconds "$SECS" --seed "$SEED" \
  --jobs "$JOBS" --shrink-seconds "$SHRINK"
