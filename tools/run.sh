#!/bin/sh
# Sets up, builds and starts the editor.
set -e
cd "$(dirname "$0")/.."
sh tools/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTIRO_BENCH=OFF >/dev/null
cmake --build build --target tiro47-editor
exec ./build/app/tiro47-editor "$@"
