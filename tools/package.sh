#!/bin/sh
# Sets up, builds the editor and makes its Debian package in build/
# (build/tiro47-editor_<version>_<arch>.deb); README "Install" tells what it
# installs.
set -e
cd "$(dirname "$0")/.."
sh tools/deps.sh
# The package needs the editor alone, not every test of the build.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTIRO_BENCH=OFF \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build build --target tiro47-editor
cd build
cpack -G DEB
