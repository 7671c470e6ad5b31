#!/bin/sh
# Runs a command where it can reach nothing outside this machine: a private
# network namespace with loopback only, where the unit's default address
# 192.168.1.101 is a loopback address, and a private mount namespace where the
# serial ports are hidden. Used by every test that opens sockets or starts the
# editor, so the test suite is safe next to a real unit.
# Exits 77 (reported by CTest as skipped) where namespaces cannot be made.
if [ $# -eq 0 ]; then
  echo "usage: isolate.sh COMMAND [ARG ...]" >&2
  exit 2
fi

inner='
  set -e
  ip link set lo up
  ip addr add 192.168.1.101/32 dev lo 2>/dev/null || true
  mount -t tmpfs none /sys/class/tty 2>/dev/null || true
  for d in /dev/ttyS* /dev/ttyUSB* /dev/ttyACM* /dev/ttyAMA*; do
    [ -e "$d" ] && mount --bind /dev/null "$d" 2>/dev/null || true
  done
  [ -d /dev/serial ] && mount -t tmpfs none /dev/serial 2>/dev/null || true
  set +e
  exec "$@"'

probe() { unshare "$@" -- sh -c 'ip link set lo up' >/dev/null 2>&1; }

if ! command -v unshare >/dev/null 2>&1 || ! command -v ip >/dev/null 2>&1; then
  echo "SKIPPED: unshare or ip is missing; this test needs a private network namespace" >&2
  exit 77
fi
if probe --net --mount --propagation private; then
  exec unshare --net --mount --propagation private -- sh -c "$inner" isolated "$@"
elif probe --user --map-root-user --net --mount --propagation private; then
  exec unshare --user --map-root-user --net --mount --propagation private -- sh -c "$inner" isolated "$@"
fi
echo "SKIPPED: network namespaces are not available here; this test would reach the network" >&2
exit 77
