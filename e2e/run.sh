#!/bin/bash
# The end-to-end suite on one board: every case of e2e/cases for the board runs in
# one boot, and its stdout, stderr and exit status are compared byte for byte with
# the golden files in e2e/golden.
#
#   e2e/run.sh BOARD [KORVEL]
#
# A case's golden files are NAME.out, NAME.err and NAME.status, or NAME.ABI.EXT
# where the board's ABI (ilp32, lp64) changes the answer. E2E_BLESS=1 writes what
# the board answered into the golden files instead of comparing.
set -eu
cd "$(dirname "$0")/.."
. e2e/boards.sh
BOARD=$1
board "$BOARD"
KORVEL=${2:-$KORVEL_DEFAULT}
korvel_abi "$KORVEL"
DIR=build/e2e/run/$BOARD${RUN_SUFFIX:-}
GOLDEN=e2e/golden

say() { echo "e2e[$BOARD]: $*"; }

rm -rf "$DIR"
mkdir -p "$DIR/got"

# The table: name, boards (all or a comma list), then korvel's words as the
# guest's shell reads them; words that start with >/dev/full send korvel's standard
# output there.
session=$DIR/session
names=()
while read -r name boards words; do
  case $name in '' | '#'*) continue ;; esac
  case ",$boards," in ,all, | *",$BOARD,"*) ;; *) continue ;; esac
  names+=("$name")
  case $words in
    '>/dev/full'*) printf 'tfull %s %s\n' "$name" "${words#>/dev/full}" ;;
    *) printf 't %s %s\n' "$name" "$words" ;;
  esac >>"$session"
done <e2e/cases
say "${#names[@]} cases, korvel from $KORVEL"

e2e/boot.sh "$BOARD" "$session" "$KORVEL" "$DIR"

# Split the console into each case's hex, then back into bytes.
awk -v dir="$DIR/got" '
  $1 == "@@C" { name = $2; print $3 > (dir "/" name ".status"); close(dir "/" name ".status")
                printf "" > (dir "/" name ".out.hex"); printf "" > (dir "/" name ".err.hex") }
  $1 == "@@O" { print $2 >> (dir "/" name ".out.hex") }
  $1 == "@@E" { print $2 >> (dir "/" name ".err.hex") }
  $1 == "@@Z" { close(dir "/" name ".out.hex"); close(dir "/" name ".err.hex"); name = "" }
' "$DIR/console.log"
for hex in "$DIR"/got/*.hex; do
  [ -e "$hex" ] || break
  printf '%b' "$(tr -d '\n' <"$hex" | sed 's/../\\x&/g')" >"${hex%.hex}"
  rm "$hex"
done

pass=0 fail=0
for name in "${names[@]}"; do
  bad=""
  for ext in out err status; do
    got=$DIR/got/$name.$ext
    want=$GOLDEN/$name.$ABI.$ext
    [ -f "$want" ] || want=$GOLDEN/$name.$ext
    if [ "${E2E_BLESS:-}" = 1 ] && [ -f "$got" ]; then
      cp "$got" "$want"
    elif [ ! -f "$got" ]; then
      bad="$bad $ext:missing"
    elif [ ! -f "$want" ]; then
      bad="$bad $ext:no-golden"
    elif ! cmp -s "$want" "$got"; then
      bad="$bad $ext"
      # The first failures show their diff; a broken executable fails them all.
      [ "$fail" -lt 8 ] &&
        { diff -a -u --label "$want" --label "board $BOARD" "$want" "$got" | head -n 30 || true; }
    fi
  done
  if [ -z "$bad" ]; then
    pass=$((pass + 1))
  else
    fail=$((fail + 1))
    say "FAIL $name:$bad"
  fi
done
[ "$fail" = 0 ] || say "what the board answered: $DIR/got"
say "suite: $pass passed, $fail failed"
[ "$fail" = 0 ]
