#!/bin/sh
# Sets up, builds and starts the editor.
#
#   tools/run.sh [ARG ...]
#   tools/run.sh --sim [ARG ...]
#
# With --sim it tries the editor without hardware: it builds the simulated
# unit as well and runs both in a private network namespace
# (tools/isolate.sh: loopback only, where the unit's address 192.168.1.101 is
# loopback, and the serial ports hidden); the unit's listing of the requests
# it receives goes to build/simunit.log, and the unit ends with the editor
# (tools/with-simunit.sh).
set -e
cd "$(dirname "$0")/.."
sim=
if [ "$1" = "--sim" ]; then
  sim=1
  shift
fi
sh tools/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTIRO_BENCH=OFF >/dev/null
if [ -z "$sim" ]; then
  cmake --build build --target tiro47-editor
  exec ./build/app/tiro47-editor "$@"
fi
cmake --build build --target tiro47-editor tiro47-simunit
exec sh tools/isolate.sh sh tools/with-simunit.sh build/tests/sim/tiro47-simunit build/simunit.log ./build/app/tiro47-editor "$@"
