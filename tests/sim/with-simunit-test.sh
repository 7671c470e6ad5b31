#!/bin/sh
# Trying the editor without hardware (tools/with-simunit.sh, which
# tools/run.sh --sim runs): the editor finds the simulated unit at start-up,
# the terminal stays quiet while the unit's requests go to its log, and
# nothing of the session is left running once the editor has ended, whether
# it quit through its dialog or was killed, or the session was told to end.
# Runs inside tools/isolate.sh.
#
#   with-simunit-test.sh SESSION SIMUNIT EDITOR OUTDIR
set -u
session=$1
simunit=$2
editor=$3
out=$4
mkdir -p "$out"
log=$out/with-simunit.log
said=$out/with-simunit.out
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Waits, up to 60 s, until the command given succeeds.
within() {
  n=0
  while ! "$@"; do
    n=$((n + 1))
    [ "$n" -gt 600 ] && return 1
    sleep 0.1
  done
}

alive() {
  state=$(ps -o stat= -p "$1" 2>/dev/null)
  [ -n "$state" ] && [ "${state#Z}" = "$state" ]
}
listening() { grep -q '^listening on' "$log" 2>/dev/null; }
asked() { grep -q "^request $1 " "$log" 2>/dev/null; }

# The session's two processes, once both run: the unit, then the editor.
children() {
  unit_pid=$(ps -o pid=,args= --ppid "$1" | awk -v s="$simunit" '$2 == s { print $1 }')
  editor_pid=$(ps -o pid=,args= --ppid "$1" | awk -v e="$editor" '$2 == e { print $1 }')
  [ -n "$unit_pid" ] && [ -n "$editor_pid" ]
}

start() {
  rm -f "$log" "$said"
  sh "$session" "$simunit" "$log" "$editor" >"$said" 2>&1 &
  script=$!
  if ! within children "$script"; then
    fail "$1: the unit and the editor did not both start"
    cat "$said" "$log" >&2
    kill "$script" 2>/dev/null
    return 1
  fi
}

# Whatever happened, the session's processes are gone; the script's own
# wait has reaped them, so none is even a zombie child of anything.
ended() {
  wait "$script"
  status=$?
  for p in "$unit_pid" "$editor_pid"; do
    alive "$p" && fail "$1: process $p ($(ps -o args= -p "$p")) is still running" && kill "$p"
  done
  if grep -q '^request ' "$said"; then fail "$1: the unit's requests reached the terminal"; fi
}

# 1. The editor comes on-line and quits through its quit dialog.
script_file=$out/with-simunit-automation.txt
cat >"$script_file" <<EOF
wait-shown fmMain
wait-text fmMain rzbMenuLink OnLine
close fmMain
wait-shown fmExit
click fmExit btnOK
EOF
export QT_QPA_PLATFORM=offscreen
export TIRO_AUTOMATION="$script_file"
if start "quit"; then
  ended "quit"
  [ "$status" -eq 0 ] || fail "quit: the session ended with status $status, not 0"
  asked 0x10 || fail "quit: the editor did not find the unit"
  asked 0x11 || fail "quit: the unit was not told the editor left"
fi
unset TIRO_AUTOMATION

# 2. The editor is killed while on-line.
if start "killed"; then
  within asked 0x27 || fail "killed: the editor did not come on-line"
  kill -KILL "$editor_pid"
  ended "killed"
  [ "$status" -ne 0 ] || fail "killed: the session said all was well"
fi

# 3. The session is told to end (a closed terminal, Ctrl-C, kill).
if start "told to end"; then
  kill -TERM "$script"
  ended "told to end"
  [ "$status" -ne 0 ] || fail "told to end: the session said all was well"
fi

[ "$failures" -eq 0 ] && echo "all ended"
[ "$failures" -eq 0 ]
