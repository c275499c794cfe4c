#!/bin/bash
# An interactive shell on a board: bash (Debian's bash-static of the board's
# architecture) with korvel on the PATH, its completion, and every card of the board
# loaded as for the suite; busybox's shell, without the completion, on a board that
# the completion test does not type at, as there is no bash-static for it. exit or
# Ctrl-D powers the board off; Ctrl-A x stops qemu.
# The terminal shows the board from its shell on, or its boot when it does not come up.
#
#   e2e/shell.sh BOARD [KORVEL]    BOARD: one of BOARDS_ALL in e2e/boards/boards.sh
set -eu
cd "$(dirname "$0")/.."
. e2e/boards/boards.sh
BOARD=${1:?usage: e2e/shell.sh BOARD [KORVEL], BOARD one of: $BOARDS_ALL}
board "$BOARD"
KORVEL=${2:-$KORVEL_DEFAULT}
DIR=build/e2e/shell/$BOARD
rm -rf "$DIR"
mkdir -p "$DIR/bin"

e2e/boards/kit.sh "$BOARD"
if [ "$COMPLETION" = yes ]; then
  programs=$(e2e/boards/bash.sh "$BOARD")
  cp completion/korvel "$DIR/bin/korvel.bash"
  shell="bash --rcfile /bin/shell-rc -i" completion=". /bin/korvel.bash"
  try="korvel -D 1, then korvel -D 1 'Test <Tab>"
else
  programs="" shell="env ENV=/bin/shell-rc sh -i" completion="" try="korvel -D 1"
fi
# The board's terminal takes this one's size; a serial line cannot tell it.
size=$(stty size 2>/dev/null || echo "24 80")
cat >"$DIR/bin/shell-rc" <<RC
stty rows ${size% *} cols ${size#* }
export TERM=${TERM:-vt100} HOME=/tmp PATH=/bin
PS1='$BOARD:\w# '
$completion
try="$try"
RC
cat >>"$DIR/bin/shell-rc" <<'RC'
cd
echo
echo "korvel on $(uname -m), Linux $(uname -r), with the cards:"
# Each card as the kernel lists it, by number: its number, id and name.
sed -n 's/^ *\([0-9]*\) \[\([^ ]*\) *\]: [^ ]* - \(.*\)$/  \1 [\2] \3/p' /proc/asound/cards
echo "Try $try. exit or Ctrl-D powers the board off."
unset try
RC
cat >"$DIR/session" <<SESSION
mkdir -p /dev/pts
mount -t devpts devpts /dev/pts
[ ! -e /bin/bash-static ] || ln -s bash-static /bin/bash
# A subshell is no group leader, so setsid runs the shell in place, and init waits for it.
(exec setsid cttyhack $shell)
# Off before init's last marker, which is the suite's.
poweroff -f
SESSION

E2E_SHELL=1 exec e2e/boards/boot.sh "$BOARD" "$DIR/session" "$KORVEL" "$DIR" $programs "$DIR"/bin/*
