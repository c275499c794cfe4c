#!/bin/bash
# The benchmark: on the ARMv7 board, the loopback card filled with user-defined
# controls up to N in all; one listing timed against the floor (bench/floor.cpp: the
# same requests and one write per row, nothing formatted) in ROUNDS rounds of RUNS
# listings of each, taking turns, as the ratios of the medians and the minimums; the
# peak resident memory of one listing, measured there; the stripped sizes of the
# ARMv7 and the ARMv5TE executables; the pages of code and constants that the rows of
# the ARMv7 build read, and the user-space instructions per listed row of both, the
# system calls' wrappers included, counted under user-mode qemu with the card in
# memory; the element requests and write calls of one listing, counted on the model.
#
#   bench/run.sh [KORVEL]      BENCH_CONTROLS (default 1024), BENCH_ROUNDS (default 5),
#                              BENCH_RUNS (default 200)
set -eu
cd "$(dirname "$0")/.."
KORVEL=${1:-build/armv7/korvel}
N=${BENCH_CONTROLS:-1024}
ROUNDS=${BENCH_ROUNDS:-5}
RUNS=${BENCH_RUNS:-200}
DIR=build/bench
mkdir -p "$DIR" build/e2e

# The loopback driver gives card 0 its 96 controls; the helper adds the rest. It is
# built with the board helpers, which a board may be building at the same time.
flock build/e2e/helpers-armv7.lock sh -c "cmake --preset helpers-armv7 >/dev/null &&
  scripts/build-turn cmake --build --preset helpers-armv7 --target bench >/dev/null" ||
  { echo "bench: the helper did not build" >&2; exit 1; }
scripts/build-turn cmake --build --preset armv7 --target bench_floor >/dev/null
cp build/armv7/bench/bench_floor "$DIR/floor"
cat >"$DIR/session" <<SESSION
bench fill 0 \$(( $N - \$(korvel | head -n1 | cut -d' ' -f4) )) || fail "bench fill"
korvel >/dev/null || fail "korvel"
echo "@@B \$(korvel | head -n1)"
floor >/dev/null || fail "floor"
echo "@@B \$(bench race $ROUNDS $RUNS /bin/korvel /bin/floor)"
echo "@@B \$(bench peak /bin/korvel)"
SESSION
e2e/boards/boot.sh armv7 "$DIR/session" "$KORVEL" "$DIR" build/helpers-armv7/bench/bench "$DIR/floor"

echo "bench: on the armv7 board:"
grep -a '^@@B ' "$DIR/console.log" | sed 's/^@@B /  /'
line=$(grep -a '^@@B bench: .* rounds of' "$DIR/console.log") || { echo "bench: no timing" >&2; exit 1; }
ratio=$(echo "$line" | sed 's/.*median .* ratio \([0-9.]*\); minimum.*/\1/')
line=$(grep -a '^@@B bench: peak' "$DIR/console.log") || { echo "bench: no peak memory" >&2; exit 1; }
kib=$(echo "$line" | sed 's/.*memory after exec: \([0-9]*\) KiB.*/\1/')

# Stripped as the release strips them (scripts/release): the compiler's note goes too.
arm-linux-gnueabihf-strip -o "$DIR/korvel.stripped" "$KORVEL"
arm-linux-gnueabihf-objcopy --remove-section=.comment "$DIR/korvel.stripped"
size=$(stat -c %s "$DIR/korvel.stripped")

# Built as the shipped executable is, with the shipped build's sources.
scripts/build-turn cmake --build --preset armv7 --target bench_rows >/dev/null
rows=$(bench/count-rows.py build/armv7/bench/bench_rows "$N" 2>/dev/null)
per_row=${rows%% *}
# The same for the ARMv5TE executable, on the ARMv6 core of the first Raspberry Pi.
arm-linux-gnueabi-strip -o "$DIR/armel.stripped" build/armel/korvel
arm-linux-gnueabi-objcopy --remove-section=.comment "$DIR/armel.stripped"
armel_size=$(stat -c %s "$DIR/armel.stripped")
scripts/build-turn cmake --build --preset armel --target bench_rows >/dev/null
armel_rows=$(bench/count-rows.py build/armel/bench/bench_rows "$N" arm-linux-gnueabi-nm arm1176 2>/dev/null)

# The pages of code and constants that a listing's rows read, measured on the ARMv7
# build (bench/row-pages.py, also make check-pages); what each page holds is shown
# when the target is missed.
pages_missed=0
pages=$(bench/row-pages.py build/armv7/bench/bench_rows 2>"$DIR/row-pages") || pages_missed=1

# A figure's line with its verdict; a missed target fails the benchmark.
missed=0
figure() { # TEXT VALUE MOST
  if awk "BEGIN { exit !($2 <= $3) }"; then echo "$1 ok"; else
    echo "$1 MISSED"
    missed=1
  fi
}
echo "bench: $KORVEL:$(file -b "$KORVEL" | tr ',' '\n' | grep -E '^ (ARM|statically linked)' | paste -sd,)"
figure "bench: one listing against the floor, ratio of the medians: $ratio (target at most 1.05)" "$ratio" 1.05
# The size caps are the targets' table's.
cap_of() { (. e2e/boards/targets.sh && target "$1" && echo "$CAP"); }
cap=$(cap_of armv7) armel_cap=$(cap_of armel)
figure "bench: stripped ARMv7 executable, as released: $size bytes (target at most $cap)" "$size" "$cap"
echo "bench: $pages"
[ "$pages_missed" = 0 ] || { cat "$DIR/row-pages"; missed=1; }
figure "bench: peak resident memory of one listing: $kib KiB (target at most 1024 KiB)" "$kib" 1024
figure "bench: user-space instructions, ARMv7, card in memory: $rows (target at most 700 per row)" "$per_row" 700
figure "bench: stripped ARMv5TE executable, as released: $armel_size bytes (target at most $armel_cap)" "$armel_size" "$armel_cap"
figure "bench: user-space instructions, ARMv5TE on arm1176, card in memory: $armel_rows (target at most 900 per row)" "${armel_rows%% *}" 900
echo "bench: on the model:"
model=$(build/host/bench/bench_count "$N") || missed=1
echo "$model" | sed 's/^/  /'
[ "$missed" = 0 ]
