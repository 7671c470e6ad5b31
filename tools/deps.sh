#!/bin/sh
# Installs the Debian 12 packages the editor builds and tests with, when any
# is missing. Needs root (or sudo).
set -e
PACKAGES="cmake ninja-build g++ pkg-config ccache
  qt6-base-dev libgl-dev libhidapi-dev zlib1g-dev libjpeg-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-wine iproute2 util-linux"

missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0

echo "Installing:$missing"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
