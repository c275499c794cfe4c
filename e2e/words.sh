#!/bin/bash
# Prints the case table with each case's words as the shell reads them, for the model
# test: per case its name, its boards, the number of words and the words, each of
# them ending in NUL.
#
#   e2e/words.sh CASES >OUT
set -eu
while read -r name boards words; do
  case $name in '' | '#'*) continue ;; esac
  eval "set -- $words"
  printf '%s\0%s\0%d\0' "$name" "$boards" $#
  [ $# = 0 ] || printf '%s\0' "$@"
done <"$1"
