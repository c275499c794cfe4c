#!/bin/bash
# Boots the ARMv7 board and shows a short korvel session at its shell, as a user
# sees it: each command line and what it printed.
#
#   e2e/demo.sh [KORVEL]
set -eu
cd "$(dirname "$0")/.."
DIR=build/e2e/demo
mkdir -p "$DIR"
# The cards as the board's row has them: the loopback driver's by its index= argument,
# each real one by the name of its inventory.
. e2e/boards/boards.sh
board armv7
and_list() {
  local out="" i
  for ((i = 1; i <= $#; i++)); do
    out+=${!i}
    if ((i == $# - 1)); then out+=" and "; elif ((i < $# - 1)); then out+=", "; fi
  done
  echo "$out"
}
loop=() real=()
for c in $(module_args snd-aloop | sed -n 's/.*index=\([0-9,]*\).*/\1/p' | tr , ' '); do
  [[ " $CARDS " != *" $c "* ]] || loop+=("$c")
done
for c in $REAL; do real+=("${c%%=*} (${c#*=})"); done
fmt -w 88 <<BANNER
korvel on the emulated ARMv7 board: Debian's ARMv7 kernel under qemu-system-arm, with
the cards $(and_list $CARDS): $(and_list "${loop[@]}") of the kernel's loopback sound
driver, with the controls of e2e/helpers/card.hpp added to card 1 as user-defined
controls, and the cards of qemu's emulated sound devices, $(and_list "${real[@]}").
BANNER
e2e/boards/boot.sh armv7 e2e/demo-session "${1:-build/armv7/korvel}" "$DIR"
echo
# The session sits between the markers of the init script.
awk '/@@E2E CARDS/ { on = 1; next } /@@E2E DONE/ { on = 0 } on' "$DIR/console.log"
