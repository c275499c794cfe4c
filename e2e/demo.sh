#!/bin/bash
# Boots the ARMv7 board and shows a short korvel session at its shell, as a user
# sees it: each command line and what it printed.
#
#   e2e/demo.sh [KORVEL]
set -eu
cd "$(dirname "$0")/.."
DIR=build/e2e/demo
mkdir -p "$DIR"
echo "korvel on the emulated ARMv7 board: Debian's ARMv7 kernel under qemu-system-arm,"
echo "two cards of the kernel's loopback sound driver, and on card 1 the controls of"
echo "e2e/helpers/card.hpp, added as user-defined controls."
e2e/boards/boot.sh armv7 e2e/demo-session "${1:-build/armv7/korvel}" "$DIR"
echo
# The session sits between the markers of the init script.
awk '/@@E2E CARDS/ { on = 1; next } /@@E2E DONE/ { on = 0 } on' "$DIR/console.log"
