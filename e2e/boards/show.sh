#!/bin/bash
# The boards' table as e2e/boards/boards.sh sets it, for `make boards`: each board's
# machine, executables, generations and cards, each generation's release and boards,
# and each card's boards. The docs point here rather than keep a copy.
#
#   e2e/boards/show.sh                print the tables
#   e2e/boards/show.sh check FILE     FILE's card table (rows "| N | ..." or
#                                     "| N, M | ...") must name exactly the boards' cards
set -eu
cd "$(dirname "$0")/../.."
. e2e/boards/boards.sh

# Every board's row, read once: board() sets globals of its own.
declare -A machine package runs faults kernels cards
for b in $BOARDS_ALL; do
  board "$b"
  # The qemu line up to its first device: the machine and the CPU.
  machine[$b]=${QEMU%% -device*}
  machine[$b]=${machine[$b]%% -audiodev*}
  machine[$b]=${machine[$b]%% -m *}
  runs[$b]=$RUNS faults[$b]=$FAULTS kernels[$b]=$KERNELS
  package[$b]=${META:-built from $KCONFIG}
  for p in $BACKPORTS; do package[$b]="${package[$b]}; ${p%%=*} from ${p#*=}"; done
  cards[$b]=""
  for n in $CARDS; do
    c=$n
    for r in $REAL; do [ "${r%%=*}" != "$n" ] || c=$r; done
    cards[$b]="${cards[$b]:+${cards[$b]} }$c"
  done
done
all_cards=$(for b in $BOARDS_ALL; do echo "${cards[$b]}" | tr ' ' '\n'; done | sort -n -u)

if [ "${1-}" = check ]; then
  want=$(echo "$all_cards" | sed 's/=.*//' | sort -n -u)
  # Card 12 is no card, but the cases open it; its row says so.
  got=$(sed -n 's/^| \([0-9][0-9, ]*\) |.*/\1/p' "$2" | tr ', ' '\n\n' | grep . | grep -vx 12 | sort -n -u)
  if [ "$want" != "$got" ]; then
    echo "$2: its card table names cards '$(echo $got)', the boards have '$(echo $want)'" >&2
    exit 1
  fi
  exit 0
fi

for b in $BOARDS_ALL; do
  printf '%-11s %s\n' "$b" "${machine[$b]}"
  printf '%11s %s\n' "" "kernels: ${kernels[$b]} (${package[$b]})" \
    "" "executables: ${runs[$b]}; fault and stress tables: ${faults[$b]}" \
    "" "cards: ${cards[$b]}"
done
# The boards whose words of the field $1 (kernels, cards) hold $2, each after a space.
holders() {
  local -n of=$1
  local b
  for b in $BOARDS_ALL; do [[ " ${of[$b]} " != *" $2 "* ]] || printf ' %s' "$b"; done
}
echo
echo "generation  release   boards"
for k in $KERNELS_ALL; do printf '%-11s %-9s%s\n' "$k" "$(suite_of "$k")" "$(holders kernels "$k")"; done
echo
echo "card              boards"
for c in $all_cards; do printf '%-17s%s\n' "$c" "$(holders cards "$c")"; done
