#!/bin/bash
# Builds a static busybox for a board whose architecture Debian ships no
# busybox-static for, from Debian's busybox source package of the board's default
# generation, with the configuration of Debian's own busybox-static. Leaves
# build/e2e/busybox/ARCH/ with busybox and a stamp, and prints that folder; built
# again when the source's version or this script changes (scripts/from-debian.sh).
#
#   e2e/boards/busybox.sh BOARD
set -eu
. "$(dirname "$0")/../../scripts/from-debian.sh"
board "$1"
BOARD=$1
TAG="e2e[$BOARD]"
# In a subshell: a target's row has fields of the board's names.
triple=$(. e2e/boards/targets.sh && target "$HELPERS" && echo "$TRIPLE")

recipe "build/e2e/busybox/$ARCH" "$KERNEL_DEFAULT"
version=$(source_candidate busybox)
key "busybox $version"
if current; then
  echo "$OUT"
  exit 0
fi

say "building busybox: $KEY"
scratch
src=$(unpack_source busybox "$version")
# As debian/rules makes its static flavour: the OS's settings, then the flavour's.
mkdir "$tmp/o"
cat "$src/debian/config/os/linux" "$src/debian/config/pkg/static" >"$tmp/o/.config"
bmake() { "$build_turn" make -s -C "$tmp/o" -f "$src/Makefile" KBUILD_SRC="$src" CROSS_COMPILE="$triple-" "$@"; }
export KCONFIG_NOTIMESTAMP=1
yes "" | bmake silentoldconfig >/dev/null 2>&1 || die "busybox's configuration failed"
logged "busybox did not build" bmake SKIP_STRIP=y all
mkdir "$tmp/out"
cp "$tmp/o/busybox" "$tmp/out/busybox"
place "$tmp/out"
say "busybox ready in $OUT"
echo "$OUT"
