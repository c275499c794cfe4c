#!/bin/bash
# make shell as a user meets it, and README's examples tried at it: before the board's
# prompt, the terminal shows only the lines of our scripts and the shell's greeting,
# which lists the cards by number, no firmware, kernel or init marker. At the prompt,
# README's completion example completes as it says; from the cards' state at boot,
# each command of its usage table does what its row says, and each command that its
# usage and boot-script sections show with its output prints exactly that; its
# boot-script lines set card 4 under busybox sh. exit powers the board off, and no
# marker follows. Every example is taken from README.md as it stands.
#
#   e2e/shell-test.sh [BOARD]    BOARD: one of BOARDS_ALL in e2e/boards/boards.sh, armv7
#                                by default
set -eu
cd "$(dirname "$0")/.."
# A byte at a time: card 1 has a name that is no UTF-8.
export LC_ALL=C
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
# Reads the console until it shows TEXT, at most 120 s for each byte.
wait_for() {
  local c
  [[ $seen != *"$1"* ]] || return 0
  while :; do
    IFS= read -r -N 1 -t 120 c <&3 || fail "no '$1' on the console"
    seen+=$c all+=$c
    [[ ${seen: -${#1}} != "$1" ]] || return 0
  done
}
prompt="$BOARD:~# "
# Types the command $1 at the prompt, with the cards put back as they came up; out is
# what it printed, without the last newline, and rc its status. The markers around it
# are split in the line typed, so that its echo holds neither.
at_prompt() {
  seen=""
  printf 'ctl restore /state; echo "{""{"; %s; echo "}""}$?"\r' "$1" >&4
  wait_for $'{{\r\n'
  seen=""
  wait_for "$prompt"
  out=${seen//$'\r'/}
  out=${out%"$prompt"}
  rc=${out##*\}\}} out=${out%\}\}*}
  rc=${rc%$'\n'} out=${out%$'\n'}
}

wait_for "$prompt"
# Our scripts' lines start with e2e[; the greeting's first line is korvel's.
before=$(printf '%s' "${seen//$'\r'/}" | sed '/^korvel on /,$d' | grep -v '^e2e\[\|^$' || true)
[ -z "$before" ] || fail "before the greeting: $(head -n 3 <<<"$before")"
# The greeting names every card that init waited for, in numeric order, each with a name.
listed=$(printf '%s' "${seen//$'\r'/}" | sed -n 's/^  \([0-9]*\) \[[^ ]*\] [^ ].*/\1/p' | paste -sd ' ')
want=$(. e2e/boards/boards.sh && board "$BOARD" && printf '%s\n' $CARDS | sort -n | paste -sd ' ')
[ "$listed" = "$want" ] || fail "the greeting lists the cards '$listed', not '$want'"

# README's completion example: the keys before <Tab>, and the line they leave.
example=$(sed -n "s/.*\`\(korvel [^\`]*\)<Tab>\` gives \`\([^\`]*\)\`.*/\1\t\2/p" README.md)
[ "$(grep -c . <<<"$example")" = 1 ] || fail "README has not one completion example: $example"
IFS=$'\t' read -r keys line <<<"$example"
eval "words=($line)"
seen=""
printf '%s\t' "$keys" >&4
wait_for "$line"
printf '\r' >&4
wait_for "${words[-1]}: "
wait_for "$prompt"

# README's usage table: each row's command does what the row says.
rows=$(awk '/^\| command \| what it does \|$/ { on = 1; getline; next } on && !/^\|/ { exit } on' README.md)
[ -n "$rows" ] || fail "README has no usage table"
last=""
while IFS= read -r row; do
  [[ $row =~ ^\|\ \`([^\`]*)\`\ \|\ (.*)\ \|$ ]] || fail "README's usage row is not | \`command\` | what it does |: $row"
  cmd=${BASH_REMATCH[1]} what=${BASH_REMATCH[2]}
  eval "words=($cmd)"
  at_prompt "$cmd"
  [ "$rc" = 0 ] || fail "'$cmd' ends with status $rc: $out"
  first=${out%%$'\n'*} end=${out##*$'\n'}
  case $what in
    "lists every control of card "* | "lists card "*)
      [[ $first =~ ^Number\ of\ controls:\ ([0-9]+)$ ]] &&
        [ "$(wc -l <<<"$out")" = $((BASH_REMATCH[1] + 1)) ] ;;
    "shows one control, chosen by exact name")
      [[ $out == "${words[-1]}: "* ]] && [ "$out" = "$first" ] ;;
    "the same, chosen by numeric id")
      [ "$out" = "$last" ] ;;
    "sets every value of a control, then shows it")
      [[ $out == "${words[-2]}: "* ]] && [ "$out" = "$first" ] &&
        ! tr ' ' '\n' <<<"${out#"${words[-2]}: "}" | grep -qvx -- "${words[-1]}" ;;
    "lists an enumerated control's items")
      [[ $first == "Control '${words[-1]}' (numid="*"): ENUM, "* ]] && [[ $end == "Current value: "* ]] ;;
    *) fail "no check for README's usage row '$what'" ;;
  esac || fail "'$cmd' does not do what README's usage table says ($what): $(head -n 3 <<<"$out")"
  last=$out
done <<<"$rows"

# The lines of README's section $1 that show a command ($ COMMAND) and its output.
shown() {
  awk -v sec="## $1" '/^## / { on = $0 == sec; cmd = 0; next }
    on && /^    \$ / { cmd = 1; print substr($0, 5); next }
    on && cmd && /^    / { print substr($0, 5); next }
    { cmd = 0 }' README.md
}
# Each of those commands prints exactly the output shown.
try_shown() {
  local n=0 cmd="" want="" line
  while IFS= read -r line || [ -n "$cmd" ]; do
    if [ -n "$cmd" ] && [[ -z $line || $line == '$ '* ]]; then
      at_prompt "$cmd"
      [ "$out" = "${want%$'\n'}" ] ||
        fail "'$cmd' does not print what README's section $1 shows: $(diff <(echo "${want%$'\n'}") <(echo "$out") | head -n 5 | paste -sd '|')"
      n=$((n + 1)) cmd="" want=""
    fi
    if [[ $line == '$ '* ]]; then cmd=${line#'$ '}; else want+=$line$'\n'; fi
  done < <(shown "$1")
  [ "$n" -gt 0 ] || fail "README's section $1 shows no command with its output"
}
try_shown Usage
try_shown "In a boot script"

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
say "only the greeting before the prompt, with the cards $listed; README's completion example, usage table, shown output and boot script answer as README says; exit powers off"
