#!/bin/bash
# Builds a static busybox for a board whose architecture Debian ships no
# busybox-static for, from Debian's busybox source package of the board's default
# generation, with the configuration of Debian's own busybox-static. Leaves
# build/e2e/busybox/ARCH/ with busybox and a stamp, and prints that folder; built
# again when the source's version or this script changes.
#
#   e2e/boards/busybox.sh BOARD
set -eu
cd "$(dirname "$0")/../.."
# The build takes the cores itself, not the job server of a make that runs it.
unset MAKEFLAGS MFLAGS MAKELEVEL
. e2e/boards/boards.sh
board "$1"
BOARD=$1 OUT=build/e2e/busybox/$ARCH
triplet=$(sed -n 's/^set(KORVEL_TRIPLET \(.*\))$/\1/p' "cmake/$HELPERS-glibc.cmake")

say() { echo "e2e[$BOARD]: $*" >&2; }
die() { echo "e2e[$BOARD]: error: $*" >&2; exit 1; }

mkdir -p build/e2e
exec 8>"build/e2e/busybox-$ARCH.lock" 9>build/e2e/apt.lock
flock 8
locked() { flock 9; "$@"; local rc=$?; flock -u 9; return $rc; }
locked apt_ready "$KERNEL_DEFAULT"
version=$(locked source_version "$KERNEL_DEFAULT" busybox)
[ -n "$version" ] || die "apt offers no busybox source package"
key="busybox $version $(sha256sum "$0" | cut -c1-16)"
if [ "$(cat "$OUT/stamp" 2>/dev/null)" = "$key" ]; then
  echo "$OUT"
  exit 0
fi

say "building busybox: $key"
tmp=$(mktemp -d "$PWD/build/e2e/busybox.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
(cd "$tmp" && locked apt_of "$KERNEL_DEFAULT" apt-get source -qq "busybox=$version" 2>&1 |
  grep -v 'unsandboxed as root' >&2 || true)
src=$(find "$tmp" -mindepth 1 -maxdepth 1 -type d -name 'busybox-*')
[ -n "$src" ] || die "apt-get source busybox=$version failed"
# As debian/rules makes its static flavour: the OS's settings, then the flavour's.
mkdir "$tmp/o"
cat "$src/debian/config/os/linux" "$src/debian/config/pkg/static" >"$tmp/o/.config"
bmake() { make -s -C "$tmp/o" -f "$src/Makefile" KBUILD_SRC="$src" CROSS_COMPILE="$triplet-" "$@"; }
export KCONFIG_NOTIMESTAMP=1
yes "" | bmake silentoldconfig >/dev/null 2>&1 || die "busybox's configuration failed"
bmake -j"$(nproc)" SKIP_STRIP=y all >"$tmp/make.log" 2>&1 ||
  { tail -n 40 "$tmp/make.log" >&2; die "busybox did not build"; }
mkdir "$tmp/out"
cp "$tmp/o/busybox" "$tmp/out/busybox"
echo "$key" >"$tmp/out/stamp"
rm -rf "$OUT"
mkdir -p "$(dirname "$OUT")"
mv "$tmp/out" "$OUT"
say "busybox ready in $OUT"
echo "$OUT"
