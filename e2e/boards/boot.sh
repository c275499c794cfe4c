#!/bin/bash
# Boots one board with korvel, our control helper and a session script, and leaves
# the serial console in DIR/console.log. Fails, with the console log, when the boot
# runs over its time bound or a marker of the init script is missing.
#
#   e2e/boards/boot.sh BOARD SESSION KORVEL DIR [PROGRAM...]
#
# Each further PROGRAM is put into the board's /bin beside korvel.
# E2E_KERNEL is the kernel generation (default: the board's, 6.1 on most);
# E2E_TIMEOUT bounds the boot in seconds (default 600); E2E_SHELL=1 gives the board
# this terminal instead, once its cards are up, within that bound.
set -eu
cd "$(dirname "$0")/../.."
. e2e/boards/boards.sh
BOARD=$1 SESSION=$2 KORVEL=$3 DIR=$4
shift 4
board "$BOARD"
korvel_abi "$KORVEL"
KERNEL=${E2E_KERNEL:-$KERNEL_DEFAULT}
KIT=build/e2e/kit/$BOARD/$KERNEL
[ -z "$DTB" ] || QEMU="$QEMU -dtb $KIT/dtb"
BOUND=${E2E_TIMEOUT:-600}

say() { echo "e2e[$BOARD${RUN_SUFFIX:-} $KERNEL]: $*"; }
die() { echo "e2e[$BOARD${RUN_SUFFIX:-} $KERNEL]: error: $*" >&2; exit 1; }

[ -f "$KORVEL" ] || die "no korvel executable at $KORVEL (build it first)"
e2e/boards/kit.sh "$BOARD" "$KERNEL"

# The helpers, built for the board's ABI by their preset under a lock of that ABI: two
# boards that share them may ask for them at the same time, two of other ABIs do not wait.
helpers=build/helpers-$HELPERS/bin
mkdir -p build/e2e
flock build/e2e/helpers-$HELPERS.lock sh -c "cmake --preset helpers-$HELPERS >/dev/null &&
  scripts/build-turn cmake --build --preset helpers-$HELPERS >/dev/null" || die "the helpers did not build"

root=$DIR/root
rm -rf "$root"
mkdir -p "$root/bin" "$root/lib/modules" "$root/lib/firmware" "$root/etc" "$root/dev" \
  "$root/proc" "$root/sys"
cp "$KIT/busybox" "$root/bin/busybox"
cp "$KORVEL" "$root/bin/korvel"
cp "$helpers/ctl" "$helpers/fault" "$helpers/stress" "$root/bin/"
for p in "$@"; do cp "$p" "$root/bin/"; done
cp e2e/boards/hda-hp.patch "$root/lib/firmware/"
cp e2e/boards/init "$root/init"
cp "$SESSION" "$root/session"
chmod 755 "$root/init" "$root/bin/korvel" "$root/bin/ctl" "$root/bin/fault" "$root/bin/stress"
while read -r m; do
  cp "$KIT/modules/$m.ko" "$root/lib/modules/"
  echo "$m $(module_args "$m")" >>"$root/etc/modules"
done <"$KIT/modules.order"
echo "$CARDS" >"$root/etc/cards"
(cd "$root" && find . | LC_ALL=C sort | cpio -o -H newc --quiet) >"$DIR/initrd.cpio"

log=$DIR/console.log
say "booting ($(head -n1 "$KIT/stamp" | cut -d' ' -f1,2), bound ${BOUND} s)"
# The console without the hex lines of the cases, for the reader of a failure.
show_log() {
  echo "---- console of $BOARD ($log) ----" >&2
  grep -av '^@@[OE] ' "$log" | tail -n 200 >&2
  echo "---- end of console ----" >&2
}

# An interactive board (e2e/shell.sh): the console is this terminal from init's last
# marker on; the firmware, the kernel and init's markers before it go to the log,
# shown only when the board does not come up. qemu takes this terminal's input from
# the start, so that its Ctrl-A x works at any time.
if [ -n "${E2E_SHELL:-}" ]; then
  rm -f "$DIR/console" "$log"
  mkfifo "$DIR/console"
  $QEMU -kernel "$KIT/kernel" -initrd "$DIR/initrd.cpio" -append "$APPEND" \
    <&0 >"$DIR/console" 2>&1 &
  qemu=$!
  exec 4<"$DIR/console"
  end=$((SECONDS + BOUND)) line="" got=0
  while [ $SECONDS -lt $end ]; do
    IFS= read -r -t $((end - SECONDS)) line <&4 || { got=$? && break; }
    printf '%s\n' "$line" >>"$log"
    # bash reads a pipe a byte at a time, so cat takes the console from the next one.
    [[ $line != "@@E2E CARDS "* ]] || { cat <&4; wait $qemu; exit; }
  done
  printf '%s' "$line" >>"$log"
  # read ends with 1 at the end of the console, and above 128 at the bound.
  why="the board did not come up in ${BOUND} s"
  if [ "$got" = 1 ]; then why="qemu ended before the board came up"; else kill $qemu; fi
  wait $qemu || true
  tr -d '\r' <"$log" >"$log.tmp" && mv "$log.tmp" "$log"
  show_log
  grep -aq '^@@E2E FAIL' "$log" && why=$(grep -a '^@@E2E FAIL' "$log" | head -n1 | cut -d' ' -f3-)
  die "$why"
fi

start=$(date +%s.%N)
rc=0
timeout -k 5 "$BOUND" $QEMU -kernel "$KIT/kernel" -initrd "$DIR/initrd.cpio" \
  -append "$APPEND" </dev/null >"$log" 2>&1 || rc=$?
end=$(date +%s.%N)
tr -d '\r' <"$log" >"$log.tmp" && mv "$log.tmp" "$log"
[ "$rc" = 124 ] || [ "$rc" = 137 ] && { show_log; die "boot ran over ${BOUND} s"; }
[ "$rc" = 0 ] || { show_log; die "qemu exited with status $rc"; }
if grep -aq '^@@E2E FAIL' "$log"; then
  show_log
  die "$(grep -a '^@@E2E FAIL' "$log" | head -n1 | cut -d' ' -f3-)"
fi
for m in BOOTED MODULES CARDS DONE; do
  grep -aq "@@E2E $m " "$log" || { show_log; die "marker $m missing"; }
done
at() { grep -ao "@@E2E $1 [0-9.]*" "$log" | awk '{ print $3 }'; }
say "booted at $(at BOOTED) s, cards ready at $(at CARDS) s, session done at $(at DONE) s (guest clock); $(awk "BEGIN { printf \"%.1f\", $end - $start }") s in all"
