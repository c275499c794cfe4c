#!/bin/bash
# Prints the case table with each case's words as the shell reads them, for the model
# test: per case its name, its boards, where korvel's standard output goes (- or
# /dev/full), the number of words and the words, each of them ending in NUL.
#
#   e2e/words.sh CASES >OUT
set -eu
while read -r name boards words; do
  case $name in '' | '#'*) continue ;; esac
  to=-
  case $words in '>/dev/full'*) to=/dev/full words=${words#>/dev/full} ;; esac
  eval "set -- $words"
  printf '%s\0%s\0%s\0%d\0' "$name" "$boards" "$to" $#
  [ $# = 0 ] || printf '%s\0' "$@"
done <"$1"
