#!/bin/sh
# Runs COMMAND (the editor) against the simulated unit: starts SIMUNIT
# listening on the unit's default address 192.168.1.101:9761, waits until it
# listens so that the editor finds it at its first dial, runs COMMAND, and
# ends the unit once COMMAND has ended, however it ended (quit, crash,
# killed), or when this script is told to end (then COMMAND too). The
# unit's listing of every request goes to LOG, not to the terminal.
#
# Meant to run inside tools/isolate.sh, where that address is loopback and
# nothing outside the machine can be reached; tools/run.sh --sim does so.
#
#   tools/with-simunit.sh SIMUNIT LOG COMMAND [ARG ...]
if [ $# -lt 3 ]; then
  echo "usage: tools/with-simunit.sh SIMUNIT LOG COMMAND [ARG ...]" >&2
  exit 2
fi
simunit=$1
log=$2
shift 2

"$simunit" --tcp 192.168.1.101:9761 >"$log" 2>&1 &
unit=$!
editor=

stop() {
  [ -n "$editor" ] && kill "$editor" 2>/dev/null && wait "$editor" 2>/dev/null
  kill "$unit" 2>/dev/null
  wait "$unit" 2>/dev/null
}
trap 'stop; exit 129' HUP
trap 'stop; exit 130' INT
trap 'stop; exit 143' TERM

# A unit that cannot listen (the address taken, no namespace) says why in
# its log and ends; one that hangs is given up after 20 s.
tries=0
until grep -q '^listening on' "$log" 2>/dev/null; do
  if ! kill -0 "$unit" 2>/dev/null; then
    echo "the simulated unit did not start:" >&2
    cat "$log" >&2
    exit 1
  fi
  tries=$((tries + 1))
  if [ "$tries" -gt 200 ]; then
    echo "the simulated unit does not listen after 20 s; see $log" >&2
    stop
    exit 1
  fi
  sleep 0.1
done
echo "simulated unit on 192.168.1.101:9761, its requests listed in $log"

# In the background, so that a signal to this script is taken at once
# rather than once COMMAND has ended.
"$@" &
editor=$!
wait "$editor"
status=$?
editor=
stop
exit "$status"
