#!/bin/sh
# Installs the Debian 12 packages the editor builds and tests with (Qt's own
# window-system interface for the test driver; clang 19 and its compiler
# runtime for the sanitizer builds and the fuzz targets (tools/fuzz.sh says
# why that version), and its symbolizer for their reports; lld, the linker every build uses where it is; the Debian
# package tools, desktop-file-utils, udev and umockdev for the package and
# udev rule tests), when any is missing. Needs root (or sudo).
set -e
PACKAGES="cmake ninja-build g++ pkg-config ccache
  qt6-base-dev qt6-base-private-dev libgl-dev libhidapi-dev zlib1g-dev libjpeg-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-wine iproute2 util-linux locales
  clang-19 libclang-rt-19-dev llvm-19 lld
  dpkg-dev file desktop-file-utils udev umockdev"

missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
if [ -n "$missing" ]; then
  echo "Installing:$missing"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
fi

# A desktop locale that writes decimal commas, for the number-entry tests.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
