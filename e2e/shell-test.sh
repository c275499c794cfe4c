#!/bin/bash
# make shell as a user meets it: before the board's prompt, the terminal shows only the
# lines of our scripts and the shell's greeting, which lists the cards by number, no
# firmware, kernel or init marker; at the prompt korvel -D 1 lists the card, Tab
# completes a control name, and README's boot-script lines set card 4 under busybox sh;
# exit powers the board off, and no marker follows.
#
#   e2e/shell-test.sh [BOARD]    BOARD: one of BOARDS_ALL in e2e/boards/boards.sh, armv7
#                                by default
set -eu
cd "$(dirname "$0")/.."
BOARD=${1:-armv7}
log=build/e2e/shell/$BOARD.test.log
say() { echo "e2e-shell[$BOARD]: $*"; }

mkdir -p build/e2e/shell
# A group of its own, so that a failure stops qemu with it.
coproc board { exec setsid e2e/shell.sh "$BOARD" 2>&1; }
pid=$board_PID
exec 3<&"${board[0]}" 4>&"${board[1]}"
seen="" all=""
fail() {
  printf '%s' "$all" >"$log"
  say "FAIL: $* ($log)"
  kill -- -"$pid" 2>/dev/null || true
  exit 1
}
# Reads the console until it shows TEXT, at most 120 s.
wait_for() {
  local c
  while [[ $seen != *"$1"* ]]; do
    IFS= read -r -N 1 -t 120 c <&3 || fail "no '$1' on the console"
    seen+=$c all+=$c
  done
}
prompt="$BOARD:~# "
wait_for "$prompt"
# Our scripts' lines start with e2e[; the greeting's first line is korvel's.
before=$(printf '%s' "${seen//$'\r'/}" | sed '/^korvel on /,$d' | grep -v '^e2e\[\|^$' || true)
[ -z "$before" ] || fail "before the greeting: $(head -n 3 <<<"$before")"
# The greeting names every card that init waited for, in numeric order, each with a name.
listed=$(printf '%s' "${seen//$'\r'/}" | sed -n 's/^  \([0-9]*\) \[[^ ]*\] [^ ].*/\1/p' | paste -sd ' ')
want=$(. e2e/boards/boards.sh && board "$BOARD" && printf '%s\n' $CARDS | sort -n | paste -sd ' ')
[ "$listed" = "$want" ] || fail "the greeting lists the cards '$listed', not '$want'"
seen=""
printf 'korvel -D 1 | head -n 2\r' >&4
wait_for "Number of controls:"
wait_for "$prompt"
seen=""
printf "korvel -D 1 'Test Vo\t\r" >&4
wait_for "Test Volume: 80 35"
wait_for "$prompt"
# README's boot-script lines, as written, under the board's busybox sh.
seen=""
printf "busybox sh <<'EOF'\r" >&4
while IFS= read -r line; do printf '%s\r' "$line" >&4; done < <(sed -n '/^    id=Audio n=$/,/^    fi$/s/^    //p' README.md)
printf 'EOF\r' >&4
wait_for "Audio Output Volume Control Playback Volume: 200 200"
wait_for "$prompt"
printf 'exit\r' >&4
# The rest of the console, to its end: read ends with 1 there, above 128 at the bound.
while :; do
  IFS= read -r -N 1 -t 120 c <&3 || { [ $? = 1 ] && break; fail "the board did not power off"; }
  all+=$c
done
[[ $all != *"@@E2E"* ]] || fail "a marker of init on the console"
wait "$pid" || fail "e2e/shell.sh ended with status $?"
say "only the greeting before the prompt, with the cards $listed; korvel -D 1 lists card 1, Tab completes 'Test Volume' and README's boot script sets card 4; exit powers off"
