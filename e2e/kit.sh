#!/bin/bash
# Makes the boot kit of one board and kernel generation under build/e2e/kit/BOARD/KERNEL:
# Debian's kernel of the board's architecture from the release that ships that
# generation, the modules to load with those they depend on, in load order, and a
# static busybox. The kit is reused while apt offers the same packages, and remade
# when one changes.
#
#   e2e/kit.sh BOARD [KERNEL]     (6.1 when not given)
#
# The releases' package lists come from an apt configuration of our own under
# build/e2e/apt/, made from the machine's Debian sources with only the release
# changed. Installs the host packages it needs when run as root; otherwise names them.
set -eu
cd "$(dirname "$0")/.."
. e2e/boards.sh
board "$1"
BOARD=$1 KERNEL=${2:-$KERNEL_BASE}
SUITE=$(suite_of "$KERNEL")
KIT=build/e2e/kit/$BOARD/$KERNEL
mkdir -p build/e2e

say() { echo "e2e[$BOARD $KERNEL]: $*"; }
die() { echo "e2e[$BOARD $KERNEL]: error: $*" >&2; exit 1; }

# apt and dpkg take one caller at a time; the boards' kits are made in parallel.
exec 9>build/e2e/apt.lock
locked() { flock 9; "$@"; local rc=$?; flock -u 9; return $rc; }

# Host commands and the packages that bring them.
need=""
want() { command -v "$1" >/dev/null 2>&1 || need="$need $2"; }
want cpio cpio
want xz xz-utils
[ "$ARCH" = amd64 ] && want zstd zstd
want "${QEMU%% *}" "$QEMU_PKG"
want "$CXX_BOARD" "$([ "$CXX_BOARD" = g++ ] && echo g++ || echo "g++-${CXX_BOARD%-g++}")"

if [ -n "$need" ]; then
  [ "$(id -u)" = 0 ] || die "the $BOARD board needs, as root: apt-get install -y$need"
  install() {
    say "installing$need"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $need >/dev/null ||
      { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $need >/dev/null; }
  }
  locked install
fi

# The private configuration of one release, for every board's architecture.
aptq() { apt_of "$KERNEL" "$@"; }
locked apt_ready "$KERNEL"

# apt keeps its cache of the lists in the configuration's cache folder, built by the
# first query after an update; the boards' queries take turns so as to share it.
version() { locked aptq apt-cache policy "$1" | awk '$1 == "Candidate:" { print $2 }'; }
# The current image package is the meta package's dependency.
image=$(locked aptq apt-cache depends "$META:$ARCH" |
  awk '$1 == "Depends:" && $2 ~ /^linux-image-/ { sub(/:.*/, "", $2); print $2; exit }')
[ -n "$image" ] || die "no kernel image behind $META:$ARCH in $SUITE"
stamp="$image:$ARCH $(version "$image:$ARCH") busybox-static:$ARCH $(version "busybox-static:$ARCH") modules: $MODULES"

# The stamp's first line is what apt offers, its last the kernel that the kit took.
if [ -f "$KIT/stamp" ] && [ "$(head -n1 "$KIT/stamp")" = "$stamp" ]; then
  exit 0
fi

say "making the kit: $stamp"
mkdir -p "$(dirname "$KIT")"
tmp=$(mktemp -d "$KIT.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
download() {
  (cd "$tmp" && locked aptq apt-get download -qq "$1" 2>&1 | grep -v 'unsandboxed as root' || true)
}
download "busybox-static:$ARCH"
bb=$(ls "$tmp"/busybox-static_*.deb) || die "download of busybox-static:$ARCH failed"
# The archive may lack a version that the index offers: then the newest image of
# the generation and flavour that downloads.
others=$(locked aptq apt-cache pkgnames "linux-image-$KERNEL." |
  grep -E "^linux-image-${KERNEL//./\\.}\.[0-9]+(-[0-9]+|\+deb[0-9]+)-${META#linux-image-}\$" |
  grep -vxF "$image" | sort -rV || true)
for took in $image $others; do
  download "$took:$ARCH"
  deb=$(ls "$tmp"/linux-image-*.deb 2>/dev/null) && break
  say "$took:$ARCH does not download"
done
[ -n "$deb" ] || die "no image of $KERNEL downloads"

# Trixie keeps the modules under usr/lib/modules, xz-packed.
mkdir -p "$tmp/x" "$tmp/kit/modules"
dpkg-deb --fsys-tarfile "$deb" | tar -x -C "$tmp/x" --wildcards './boot/vmlinuz-*' '*/modules/*/kernel/*' \
  ${DTB:+"*/$DTB"}
find "$tmp/x" -name '*.ko' -o -name '*.ko.xz' >"$tmp/all"

# No modules.dep comes with the package: each module's .modinfo names the modules it
# needs (depends=) and those to load before it (softdep=pre:), which load first.
path_of() {
  local name=${1//_/-}
  grep -E "/${name//-/[-_]}\.ko(\.xz)?$" "$tmp/all" | head -n1
}
modinfo_of() {
  local f=$1 field=$2
  case $f in *.xz) xz -dc "$f" ;; *) cat "$f" ;; esac | tr '\0' '\n' | grep -a "^$field=" | cut -d= -f2-
}
order=()
visit() {
  local m=$1 f d
  for d in "${order[@]}"; do [ "$d" = "$m" ] && return 0; done
  f=$(path_of "$m")
  [ -n "$f" ] || die "module $m is not in $image"
  for d in $(modinfo_of "$f" depends | tr ',' ' ') \
    $(modinfo_of "$f" softdep | sed -n 's/^pre: *//p' | sed 's/ post:.*//'); do
    # A soft dependency may be built in, or not be shipped at all.
    [ -n "$(path_of "$d")" ] && visit "${d//_/-}"
  done
  order+=("$m")
  case $f in
    *.xz) xz -dc "$f" >"$tmp/kit/modules/$m.ko" ;;
    *) cp "$f" "$tmp/kit/modules/$m.ko" ;;
  esac
}
for m in $MODULES; do visit "$m"; done
printf '%s\n' "${order[@]}" >"$tmp/kit/modules.order"

vmlinuz=$(ls "$tmp"/x/boot/vmlinuz-*)
if [ "$ARCH" = amd64 ]; then
  # PVH boots the ELF kernel inside the bzImage: the payload named by the setup
  # header (its offset from the protected-mode code, then its length), packed with
  # xz up to 6.1 and with zstd from 6.12.
  u8() { od -An -tu1 -j "$2" -N1 "$1" | tr -d ' '; }
  u32() { od -An -tu4 -j "$2" -N4 "$1" | tr -d ' '; }
  sects=$(u8 "$vmlinuz" $((0x1f1)))
  [ "$sects" = 0 ] && sects=4
  off=$(( (sects + 1) * 512 + $(u32 "$vmlinuz" $((0x248))) ))
  len=$(u32 "$vmlinuz" $((0x24c)))
  tail -c +$((off + 1)) "$vmlinuz" | head -c "$len" >"$tmp/payload"
  # Its last four bytes are the unpacked size, which zstd takes for a stream.
  case $(od -An -tx1 -N4 "$tmp/payload" | tr -d ' ') in
    28b52ffd) head -c $((len - 4)) "$tmp/payload" | zstd -dcq ;;
    *) xz -dc --single-stream "$tmp/payload" ;;
  esac >"$tmp/kit/kernel" || die "cannot unpack the ELF kernel from $vmlinuz"
else
  cp "$vmlinuz" "$tmp/kit/kernel"
fi
[ -z "$DTB" ] || cp "$(find "$tmp/x" -name "$DTB" | head -n1)" "$tmp/kit/dtb"
dpkg-deb -x "$bb" "$tmp/bb"
cp "$(find "$tmp/bb" -path "*/bin/busybox" -type f | head -n1)" "$tmp/kit/busybox"
printf '%s\n' "$stamp" "$took:$ARCH $(version "$took:$ARCH")" >"$tmp/kit/stamp"
rm -rf "$KIT"
mv "$tmp/kit" "$KIT"
say "kit ready in $KIT ($took, $(wc -l <"$KIT/modules.order") modules)"
