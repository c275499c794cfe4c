#!/bin/bash
# Builds the kernel of a board whose architecture Debian ships no kernel for, from
# Debian's linux-source-<generation>: tinyconfig and the board's fragment (KCONFIG in
# e2e/boards/boards.sh), every line of which must hold in the final .config. Leaves
# build/e2e/linux/BOARD-KERNEL/ with vmlinux, the modules and a stamp, and prints
# that folder; built again when the source's version, the fragment or this script
# changes. Called by e2e/boards/kit.sh, which holds the board's kit lock.
#
#   e2e/boards/linux.sh BOARD KERNEL
set -eu
cd "$(dirname "$0")/../.."
# The build takes the cores itself, not the job server of a make that runs it.
unset MAKEFLAGS MFLAGS MAKELEVEL
. e2e/boards/boards.sh
board "$1"
BOARD=$1 KERNEL=$2
OUT=build/e2e/linux/$BOARD-$KERNEL
triplet=$(sed -n 's/^set(KORVEL_TRIPLET \(.*\))$/\1/p' "cmake/$HELPERS-glibc.cmake")

say() { echo "e2e[$BOARD $KERNEL]: $*" >&2; }
die() { echo "e2e[$BOARD $KERNEL]: error: $*" >&2; exit 1; }

mkdir -p build/e2e
exec 9>build/e2e/apt.lock
locked() { flock 9; "$@"; local rc=$?; flock -u 9; return $rc; }
locked apt_ready "$KERNEL"
package=linux-source-$KERNEL
version=$(locked apt_of "$KERNEL" apt-cache policy "$package" | awk '$1 == "Candidate:" { print $2 }')
[ -n "$version" ] && [ "$version" != "(none)" ] || die "apt offers no $package"
key="$package $version $(cat "$KCONFIG" "$0" | sha256sum | cut -c1-16)"
if [ "$(cat "$OUT/stamp" 2>/dev/null)" = "$key" ]; then
  echo "$OUT"
  exit 0
fi

say "building the kernel: $key"
tmp=$(mktemp -d "$PWD/build/e2e/linux.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
(cd "$tmp" && locked apt_of "$KERNEL" apt-get download -qq "$package=$version" 2>&1 |
  grep -v 'unsandboxed as root' >&2 || true)
deb=$(ls "$tmp/${package}"_*.deb) || die "download of $package failed"
# The whole tree: tinyconfig reads a file under Documentation/ too.
dpkg-deb --fsys-tarfile "$deb" | tar -xO --wildcards '*/linux-source-*.tar.xz' | tar -xJ -C "$tmp"
rm "$deb"
src=$(find "$tmp" -mindepth 1 -maxdepth 1 -type d -name 'linux-source-*')
# Debian names the architecture as the kernel does.
kmake() { make -s -C "$src" O="$tmp/o" ARCH="$ARCH" CROSS_COMPILE="$triplet-" "$@"; }
kmake tinyconfig >/dev/null
grep '^CONFIG_' "$KCONFIG" >"$tmp/fragment"
"$src/scripts/kconfig/merge_config.sh" -m -O "$tmp/o" "$tmp/o/.config" "$tmp/fragment" >/dev/null
# Its notes on the fragment overriding choices say nothing that the check below does not.
kmake olddefconfig >/dev/null 2>&1
# A line that a missing dependency did not allow is gone from the merged config.
dropped=$(grep -vxF -f "$tmp/o/.config" "$tmp/fragment" || true)
[ -z "$dropped" ] || die "$KCONFIG: not in the kernel's config: $(echo $dropped)"
kmake -j"$(nproc)" vmlinux modules >"$tmp/make.log" 2>&1 ||
  { tail -n 40 "$tmp/make.log" >&2; die "the kernel did not build"; }
mkdir -p "$tmp/out/modules"
cp "$tmp/o/vmlinux" "$tmp/out/vmlinux"
find "$tmp/o" -name '*.ko' -exec cp {} "$tmp/out/modules/" \;
echo "$key" >"$tmp/out/stamp"
rm -rf "$OUT"
mkdir -p "$(dirname "$OUT")"
mv "$tmp/out" "$OUT"
say "kernel ready in $OUT ($(ls "$OUT/modules" | wc -l) modules)"
echo "$OUT"
