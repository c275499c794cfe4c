#!/bin/bash
# The end-to-end suite on one board and kernel generation: every case of e2e/tables/cases
# for the board runs in one boot, and its stdout, stderr and exit status are compared
# byte for byte with the golden files in e2e/golden. Each real card's inventory
# from the helper is compared with e2e/cards as well, since the model test builds the
# card from it.
#
#   e2e/run.sh BOARD KERNEL [KORVEL]
#
# A case's golden files are NAME.out, NAME.err and NAME.status, or NAME.ABI.EXT
# where the board's ABI (ilp32, lp64) changes the answer; NAME.KERNEL.EXT or
# NAME.KERNEL.ABI.EXT hold a generation's answer where it differs from the one
# before it, toward 6.1, in the order of variants in e2e/boards/boards.sh. A card's is
# NAME.txt, or NAME.KERNEL.txt. E2E_BLESS=1 writes what the board answered into the
# golden files instead of comparing: into the 6.1 files on 6.1, and on another
# generation into its own variant where the answer differs. A fault case whose run
# broke a rule of its helper (e2e/helpers/) fails whatever its golden files hold,
# and a bless leaves them as they are.
set -eu
cd "$(dirname "$0")/.."
. e2e/boards/boards.sh
BOARD=$1 KERNEL=$2
board "$BOARD"
suite_of "$KERNEL" >/dev/null
case " $KERNELS " in *" $KERNEL "*) ;; *) echo "e2e: the $BOARD board boots $KERNELS" >&2; exit 1 ;; esac
KORVEL=${3:-$KORVEL_DEFAULT}
korvel_abi "$KORVEL"
DIR=build/e2e/run/$BOARD${RUN_SUFFIX:-}/$KERNEL
GOLDEN=e2e/golden

say() { echo "e2e[$BOARD${RUN_SUFFIX:-} $KERNEL]: $*"; }

rm -rf "$DIR"
mkdir -p "$DIR/got"

# The table: name, boards (- for those that have the case's card, or a comma list; as
# line_boards in e2e/boards/boards.sh resolves them), then korvel's words as the
# guest's shell reads them; words that start with >/dev/full send korvel's standard
# output there, words that start with @lock CARD NAME run korvel while another
# process holds that element claimed, and words that start with @as USER MODE GROUP run
# it as that user on control devices of that mode and group.
session=$DIR/session
# Card 12's device is a link to itself: its open fails with ELOOP, which MIPS numbers
# otherwise than the other ABIs.
echo 'ln -s controlC12 /dev/snd/controlC12' >"$session"
names=()
while read -r name boards words; do
  case $name in '' | '#'*) continue ;; esac
  line_boards "$boards" "$words"
  [[ " $LINE_BOARDS " == *" $BOARD "* ]] || continue
  names+=("$name")
  case $words in
    '>/dev/full'*) printf 'tfull %s %s\n' "$name" "${words#>/dev/full}" ;;
    '@lock '*) printf 'tlock %s %s\n' "$name" "${words#@lock }" ;;
    '@as '*) printf 'tas %s %s\n' "$name" "${words#@as }" ;;
    *) printf 't %s %s\n' "$name" "$words" ;;
  esac >>"$session"
done <e2e/tables/cases
# The fault table (name, boards, the change, korvel's words) and then the stress
# table (name, boards, the stress helper's words); golden files in e2e/golden/fault.
# They run in the runs of the row's FAULTS on their generations: the ARMv5TE
# run makes the requests of the ARMv7 run on the same board, and a 64-bit ARM board's
# 32-bit run those of the armv7 board.
mkdir -p "$DIR/got/fault"
exe=${RUN_SUFFIX:--${RUNS%% *}}
if faults_on "${exe#-}" "$KERNEL"; then
  for table in faults:tfault stress:tstress; do
    while read -r name boards words; do
      case $name in '' | '#'*) continue ;; esac
      line_boards "$boards" "$words"
      [[ " $LINE_BOARDS " == *" $BOARD "* ]] || continue
      names+=("fault/$name")
      printf '%s fault/%s %s\n' "${table#*:}" "$name" "$words" >>"$session"
    done <"e2e/tables/${table%:*}"
  done
fi
for card in $REAL; do
  printf 'tcard card.%s %s\n' "${card#*=}" "${card%%=*}" >>"$session"
done
# Each real card's inventory is a case of the count too, as in the suite's line.
cards=$(echo $REAL | wc -w)
say "$((${#names[@]} + cards)) cases: ${#names[@]} of the tables and the inventories of $cards real cards, korvel from $KORVEL"

E2E_KERNEL=$KERNEL e2e/boards/boot.sh "$BOARD" "$session" "$KORVEL" "$DIR"
# Figures that the cases measured, such as the time of the shared case.
grep -a '^@@F ' "$DIR/console.log" | while read -r _ figure; do say "$figure"; done

# Split the console into each case's hex, then back into bytes.
awk -v dir="$DIR/got" '
  $1 == "@@C" { name = $2; print $3 > (dir "/" name ".status"); close(dir "/" name ".status")
                printf "" > (dir "/" name ".out.hex"); printf "" > (dir "/" name ".err.hex") }
  $1 == "@@O" { print $2 >> (dir "/" name ".out.hex") }
  $1 == "@@E" { print $2 >> (dir "/" name ".err.hex") }
  $1 == "@@R" { print $2 >> (dir "/" name ".rules.hex") }
  $1 == "@@Z" { close(dir "/" name ".out.hex"); close(dir "/" name ".err.hex")
                close(dir "/" name ".rules.hex"); name = "" }
' "$DIR/console.log"
for hex in "$DIR"/got/*.hex "$DIR"/got/fault/*.hex; do
  [ -e "$hex" ] || continue
  printf '%b' "$(tr -d '\n' <"$hex" | sed 's/../\\x&/g')" >"${hex%.hex}"
  rm "$hex"
done

# The variants that answer for this generation and ABI, nearest first (e2e/boards/boards.sh).
middles=($(variants "$KERNEL" "$ABI"))

# The file that holds the answer for this board and generation, of the variants
# PREFIX.MIDDLE.SUFFIX with MIDDLE in the order given.
pick() {
  local prefix=$1 suffix=$2 m
  shift 2
  for m in "$@"; do
    [ -f "$prefix${m:+.$m}.$suffix" ] && { echo "$prefix${m:+.$m}.$suffix"; return; }
  done
  echo "$prefix.$suffix"
}

pass=0 fail=0
# Compares what the board answered with its golden file, or blesses it; BAD
# collects the failed extensions.
check() {
  local got=$1 prefix=$2 suffix=$3 ext=$4 want
  shift 4
  want=$(pick "$prefix" "$suffix" "${middles[@]}" "$@")
  if [ "${E2E_BLESS:-}" = 1 ] && [ -f "$got" ]; then
    if [ "$KERNEL" = "$KERNEL_BASE" ] || [ "$want" = "$prefix.$KERNEL.$suffix" ] ||
      [ "$want" = "$prefix.$KERNEL.$ABI.$suffix" ]; then
      cp "$got" "$want"
    elif ! cmp -s "$got" "$want"; then
      # A new variant of this generation, of this ABI where the answer is.
      case $want in *".$ABI.$suffix") cp "$got" "$prefix.$KERNEL.$ABI.$suffix" ;;
        *) cp "$got" "$prefix.$KERNEL.$suffix" ;; esac
    fi
  elif [ ! -f "$got" ]; then
    bad="$bad $ext:missing"
  elif [ ! -f "$want" ]; then
    bad="$bad $ext:no-golden"
  elif ! cmp -s "$want" "$got"; then
    bad="$bad $ext"
    # The first failures show their diff; a broken executable fails them all.
    if [ "$fail" -lt 8 ]; then
      diff -a -u --label "$want" --label "board $BOARD $KERNEL" "$want" "$got" | head -n 30 || true
    fi
  fi
}
result() {
  if [ -z "$bad" ]; then
    pass=$((pass + 1))
  else
    fail=$((fail + 1))
    say "FAIL $1:$bad"
  fi
}
for name in "${names[@]}"; do
  bad=""
  rules=$DIR/got/$name.rules
  if [ -s "$rules" ]; then
    bad=" broken rules: $(wc -l <"$rules")"
    [ "${E2E_BLESS:-}" != 1 ] || bad="$bad; not blessed"
  else
    for ext in out err status; do
      check "$DIR/got/$name.$ext" "$GOLDEN/$name" "$ext" "$ext" ""
    done
  fi
  result "$name"
  if [ -s "$rules" ]; then
    head -n 3 "$rules" | sed 's/^/    /'
    [ "$(wc -l <"$rules")" -le 3 ] || echo "    ... every one in $rules"
  fi
done
for card in $REAL; do
  name=${card#*=} bad=""
  got=$DIR/got/card.$name
  [ "$(cat "$got.status" 2>/dev/null)" = 0 ] && [ ! -s "$got.err" ] ||
    bad=" helper:$(cat "$got.err" 2>/dev/null)"
  check "$got.out" "e2e/cards/$name" txt inventory ""
  result "card $name"
done
[ "$fail" = 0 ] || say "what the board answered: $DIR/got"
say "suite: $pass passed, $fail failed"
[ "$fail" = 0 ]
