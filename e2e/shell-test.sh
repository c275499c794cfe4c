#!/bin/bash
# make shell as a user meets it: at the board's prompt, korvel -D 1 lists the card
# and Tab completes a control name; exit powers the board off.
#
#   e2e/shell-test.sh [BOARD]
set -eu
cd "$(dirname "$0")/.."
BOARD=${1:-armv7}
log=build/e2e/shell/$BOARD.test.log
say() { echo "e2e-shell[$BOARD]: $*"; }

mkdir -p build/e2e/shell
coproc board { e2e/shell.sh "$BOARD" 2>&1; }
exec 3<&"${board[0]}" 4>&"${board[1]}"
seen=""
# Reads the console until it shows TEXT, at most 120 s.
wait_for() {
  local c
  while [[ $seen != *"$1"* ]]; do
    if ! IFS= read -r -N 1 -t 120 c <&3; then
      printf '%s' "$seen" >"$log"
      say "FAIL: no '$1' on the console ($log)"
      kill "$board_PID" 2>/dev/null || true
      exit 1
    fi
    seen+=$c
  done
}
prompt="$BOARD:~# "
wait_for "$prompt"
seen=""
printf 'korvel -D 1 | head -n 2\r' >&4
wait_for "Number of controls:"
wait_for "$prompt"
seen=""
printf "korvel -D 1 'Test Vo\t\r" >&4
wait_for "Test Volume: 80 35"
wait_for "$prompt"
printf 'exit\r' >&4
wait_for "@@E2E DONE"
wait "$board_PID" || true
say "korvel -D 1 lists card 1 and Tab completes 'Test Volume' at the prompt; exit powers off"
