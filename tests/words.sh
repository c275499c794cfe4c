#!/bin/bash
# Prints the boards and the case table with each case's words as the shell reads them,
# for the model test, every field ending in NUL. First the kernel generations in
# order, and for each the middles of its golden variants (variants in boards.sh) of
# the ABI ilp32 and of lp64; the number of boards, and per board its name, ABI, kernel
# generations and real cards (NUMBER=NAME, space-separated);
# then per case its name, the boards it runs on (space-separated, as line_boards in
# boards.sh resolves them for e2e/run.sh), where korvel's standard output goes (- or
# /dev/full), the card and name of the element another process holds claimed (- and
# an empty name for none), the user who runs korvel and the mode and group of the
# control devices (UID:GID:GROUPS, MODE, GROUP; - and two empty fields for root on the
# devices as they are), the number of words and the words.
#
#   tests/words.sh CASES >OUT
#
# The shell reads both tables for the model test as it does for the boards: a board's
# row and the variants are what boards.sh's functions set and print, and a case's words
# are the shell's words (quotes, $(printf ...) for bytes that are not UTF-8), which a
# second reader in C++ could read otherwise.
set -eu
. "$(dirname "$0")/../e2e/boards/boards.sh"
printf '%s\0' "$KERNELS_ALL"
for k in $KERNELS_ALL; do
  printf '%s\0' "$(echo $(variants "$k" ilp32))" "$(echo $(variants "$k" lp64))"
done
printf '%d\0' $(echo $BOARDS_ALL | wc -w)
for b in $BOARDS_ALL; do
  board "$b"
  printf '%s\0' "$b" "$ABI" "$KERNELS" "$REAL"
done
while read -r name boards words; do
  case $name in '' | '#'*) continue ;; esac
  line_boards "$boards" "$words"
  to=-
  case $words in '>/dev/full'*) to=/dev/full words=${words#>/dev/full} ;; esac
  eval "set -- $words"
  lock_card=- lock_name= user=- mode= group=
  case ${1:-} in
    @lock) lock_card=$2 lock_name=$3 && shift 3 ;;
    @as) user=$2 mode=$3 group=$4 && shift 4 ;;
  esac
  printf '%s\0' "$name" "$LINE_BOARDS" "$to" "$lock_card" "$lock_name" "$user" "$mode" "$group"
  printf '%d\0' $#
  [ $# = 0 ] || printf '%s\0' "$@"
done <"$1"
