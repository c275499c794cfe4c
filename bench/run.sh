#!/bin/bash
# The benchmark: on the ARMv7 board, the loopback card filled with user-defined
# controls up to N in all; the median time of one listing over RUNS runs and its peak
# resident memory, measured there; the stripped size of the ARMv7 executable; the
# element requests and write calls of one listing, counted on the model.
#
#   bench/run.sh [KORVEL]      BENCH_CONTROLS (default 1024), BENCH_RUNS (default 200)
set -eu
cd "$(dirname "$0")/.."
KORVEL=${1:-build/armv7/korvel}
N=${BENCH_CONTROLS:-1024}
RUNS=${BENCH_RUNS:-200}
DIR=build/bench
mkdir -p "$DIR"

# The loopback driver gives card 0 its 96 controls; the helper adds the rest.
arm-linux-gnueabihf-g++ -std=c++20 -Wall -Wextra -Werror -Wno-psabi -Os -static \
  -o "$DIR/bench" bench/bench.cpp
cat >"$DIR/session" <<SESSION
bench fill 0 \$(( $N - \$(korvel | head -n1 | cut -d' ' -f4) )) || fail "bench fill"
korvel >/dev/null || fail "korvel"
echo "@@B \$(korvel | head -n1)"
echo "@@B \$(bench time $RUNS /bin/korvel)"
SESSION
e2e/boot.sh armv7 "$DIR/session" "$KORVEL" "$DIR" "$DIR/bench"

echo "bench: on the armv7 board:"
grep -a '^@@B ' "$DIR/console.log" | sed 's/^@@B /  /'
line=$(grep -a '^@@B bench: median' "$DIR/console.log") || { echo "bench: no timing" >&2; exit 1; }
kib=$(echo "$line" | sed 's/.*memory: \([0-9]*\) KiB.*/\1/')

arm-linux-gnueabihf-strip -o "$DIR/korvel.stripped" "$KORVEL"
size=$(stat -c %s "$DIR/korvel.stripped")

verdict() { [ "$1" -le "$2" ] && echo ok || { echo MISSED; missed=1; }; }
missed=0
echo "bench: stripped ARMv7 executable: $size bytes (target at most 450 KB = 460800) $(verdict "$size" 460800)"
echo "bench: peak resident memory of one listing: $kib KiB (target at most 1024 KiB) $(verdict "$kib" 1024)"
echo "bench: on the model:"
build/host/bench/bench_count "$N" | sed 's/^/  /' || missed=1
[ "$missed" = 0 ]
