#!/bin/bash
# Builds the kernel of a board whose architecture Debian ships no kernel for, from
# Debian's linux-source-<generation>: tinyconfig and the board's fragment (KCONFIG in
# e2e/boards/boards.sh), every line of which must hold in the final .config. Leaves
# build/e2e/linux/BOARD-KERNEL/ with vmlinux, the modules and a stamp, and prints
# that folder; built again when the source's version, the fragment or this script
# changes (scripts/from-debian.sh). Called by e2e/boards/kit.sh.
#
#   e2e/boards/linux.sh BOARD KERNEL
set -eu
. "$(dirname "$0")/../../scripts/from-debian.sh"
board "$1"
BOARD=$1 KERNEL=$2
TAG="e2e[$BOARD $KERNEL]"
# In a subshell: a target's row has fields of the board's names.
triple=$(. e2e/boards/targets.sh && target "$HELPERS" && echo "$TRIPLE")

recipe "build/e2e/linux/$BOARD-$KERNEL" "$KERNEL"
package=linux-source-$KERNEL
version=$(candidate "$package")
key "$package $version" "$KCONFIG"
if current; then
  echo "$OUT"
  exit 0
fi

say "building the kernel: $KEY"
scratch
say "downloading $package"
fetch download "$package=$version"
deb=$(ls "$tmp/${package}"_*.deb) || die "download of $package failed"
say "unpacking its source tree"
# The whole tree: tinyconfig reads a file under Documentation/ too.
dpkg-deb --fsys-tarfile "$deb" | tar -xO --wildcards '*/linux-source-*.tar.xz' | tar -xJ -C "$tmp"
rm "$deb"
src=$(find "$tmp" -mindepth 1 -maxdepth 1 -type d -name 'linux-source-*')
# Debian names the architecture as the kernel does.
kmake() { "$build_turn" make -s -C "$src" O="$tmp/o" ARCH="$ARCH" CROSS_COMPILE="$triple-" "$@"; }
kmake tinyconfig >/dev/null
grep '^CONFIG_' "$KCONFIG" >"$tmp/fragment"
"$src/scripts/kconfig/merge_config.sh" -m -O "$tmp/o" "$tmp/o/.config" "$tmp/fragment" >/dev/null
# Its notes on the fragment overriding choices say nothing that the check below does not.
kmake olddefconfig >/dev/null 2>&1
# A line that a missing dependency did not allow is gone from the merged config.
dropped=$(grep -vxF -f "$tmp/o/.config" "$tmp/fragment" || true)
[ -z "$dropped" ] || die "$KCONFIG: not in the kernel's config: $(echo $dropped)"
progress() { echo "building the kernel: $(find "$tmp/o" -name '*.o' | wc -l) objects so far"; }
logged "the kernel did not build" kmake vmlinux modules
mkdir -p "$tmp/out/modules"
cp "$tmp/o/vmlinux" "$tmp/out/vmlinux"
find "$tmp/o" -name '*.ko' -exec cp {} "$tmp/out/modules/" \;
place "$tmp/out"
say "kernel ready in $OUT ($(ls "$OUT/modules" | wc -l) modules)"
echo "$OUT"
