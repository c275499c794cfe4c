#!/bin/bash
# The bash completion typed for real on a board: Debian's bash-static of the board's
# architecture reads keys through readline from a pseudo terminal and completes
# against the board's cards with korvel. After each case's keys the line must equal
# the one in e2e/tables/completion-cases, and no error text may reach the terminal.
#
#   e2e/completion.sh [BOARD [KORVEL]]
#
# The x86_64 board is the default: it has a card without controls.
set -eu
cd "$(dirname "$0")/.."
. e2e/boards/boards.sh
BOARD=${1:-x86_64}
board "$BOARD"
KORVEL=${2:-$KORVEL_DEFAULT}
DIR=build/e2e/completion/$BOARD

say() { echo "e2e-completion[$BOARD]: $*"; }

rm -rf "$DIR"
mkdir -p "$DIR/bin"

e2e/boards/kit.sh "$BOARD"  # it makes the apt configuration that e2e/boards/bash.sh asks
# The helpers (the kit brings their compiler), for the board's ABI and built as e2e/boards/boot.sh builds them.
mkdir -p build/e2e
flock build/e2e/helpers-$HELPERS.lock sh -c "cmake --preset helpers-$HELPERS >/dev/null &&
  scripts/build-turn cmake --build --preset helpers-$HELPERS >/dev/null" || { say "the helpers did not build"; exit 1; }
helpers=(build/helpers-$HELPERS/bin/pty build/helpers-$HELPERS/bin/addctl)
bash_static=$(e2e/boards/bash.sh "$BOARD")

# The table: name, boards (line_boards in e2e/boards/boards.sh, by the card of the
# line), the keys (printf %b), then => and the line in brackets.
names=() want=()
: >"$DIR/bin/completion-keys"
while read -r name boards rest; do
  case $name in '' | '#'*) continue ;; esac
  line=${rest##* => [}
  line_boards "$boards" "${line%]}"
  [[ " $LINE_BOARDS " == *" $BOARD "* ]] || continue
  names+=("$name")
  want+=("${line%]}")
  keys=${rest% => \[*}
  # Ctrl-T ends each case: it shows the line and empties it.
  printf '%b\024' "${keys%"${keys##*[! ]}"}" >>"$DIR/bin/completion-keys"
done <e2e/tables/completion-cases
printf '\004' >>"$DIR/bin/completion-keys"
say "${#names[@]} cases, korvel from $KORVEL, bash-static $(cat "$(dirname "$bash_static")/stamp")"

cp completion/korvel "$DIR/bin/korvel.bash"
cat >"$DIR/bin/completion-rc" <<'RC'
PS1='$ '
. /bin/korvel.bash
bind -x '"\C-t": printf "@@L[%s]\n" "$READLINE_LINE"; READLINE_LINE= READLINE_POINT=0'
printf '@@L[start]\n'
RC
cat >"$DIR/session" <<'SESSION'
mkdir -p /dev/pts
mount -t devpts devpts /dev/pts
# Names that the cards lack: quotes, shell characters, readline's word breaks.
addctl 0 "It's \"Quoted\"" &&
  addctl 0 'Sh $x & ;|*?<> (`a`) \ !#~' &&
  addctl 0 'Mic: Boost=3' &&
  addctl 0 'Quirky Mode' "It's on" 'Say "hi"' '$HOME' 'a b*' || fail "addctl"
cd /tmp
TERM=dumb pty '@@L[' bash-static --noprofile --rcfile /bin/completion-rc -i \
  </bin/completion-keys >/tmp/tty || fail "pty"
xxd -p /tmp/tty | sed 's/^/@@T /'
SESSION

e2e/boards/boot.sh "$BOARD" "$DIR/session" "$KORVEL" "$DIR" "${helpers[@]}" "$bash_static" \
  "$DIR"/bin/*

printf '%b' "$(grep -a '^@@T ' "$DIR/console.log" | cut -c5- | tr -d '\n' | sed 's/../\\x&/g')" |
  tr -d '\r' >"$DIR/terminal"
# The terminal may echo the first keys before readline takes them, after the start.
mapfile -t got < <(sed -n '/^@@L\[start\]/d; s/^@@L\[\(.*\)\]$/\1/p' "$DIR/terminal")
pass=0 fail=0
if [ "${#got[@]}" != "${#names[@]}" ]; then
  say "FAIL: the terminal showed ${#got[@]} lines for ${#names[@]} cases"
  fail=1
fi
for i in "${!names[@]}"; do
  if [ "${got[i]-}" == "${want[i]}" ]; then
    pass=$((pass + 1))
  else
    fail=$((fail + 1))
    say "FAIL ${names[i]}: [${got[i]-}], want [${want[i]}]"
  fi
done
if grep -aE 'rror|bash-static:|No such' "$DIR/terminal"; then
  say "FAIL: error text on the terminal"
  fail=$((fail + 1))
fi
[ "$fail" = 0 ] || say "the terminal: $DIR/terminal"
say "completion: $pass passed, $fail failed"
[ "$fail" = 0 ]
