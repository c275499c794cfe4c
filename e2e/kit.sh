#!/bin/bash
# Makes the boot kit of one board under build/e2e/kit/BOARD: Debian's kernel of the
# board's architecture, the sound modules and a static busybox. The kit is reused
# while apt offers the same kernel and busybox packages, and remade when one changes.
#
#   e2e/kit.sh BOARD
#
# Installs the host packages it needs when run as root; otherwise names them.
set -eu
cd "$(dirname "$0")/.."
. e2e/boards.sh
board "$1"
BOARD=$1
KIT=build/e2e/kit/$BOARD
mkdir -p build/e2e

say() { echo "e2e[$BOARD]: $*"; }
die() { echo "e2e[$BOARD]: error: $*" >&2; exit 1; }

# apt and dpkg take one caller at a time; the boards' kits are made in parallel.
exec 9>build/e2e/apt.lock
locked() { flock 9; "$@"; local rc=$?; flock -u 9; return $rc; }

HOST_ARCH=$(dpkg --print-architecture)

# Host commands and the packages that bring them.
need=""
want() { command -v "$1" >/dev/null 2>&1 || need="$need $2"; }
want cpio cpio
want "${QEMU%% *}" "$QEMU_PKG"
want "$CXX_BOARD" "$([ "$CXX_BOARD" = g++ ] && echo g++ || echo g++-arm-linux-gnueabihf)"
[ "$ARCH" = amd64 ] && want xz xz-utils

# Whether apt knows the board's packages; a fresh machine lacks the architecture.
apt_knows() { apt-cache show "$META:$ARCH" >/dev/null 2>&1; }

if [ -n "$need" ] || ! apt_knows; then
  if [ "$(id -u)" != 0 ]; then
    todo=""
    if ! apt_knows; then
      [ "$ARCH" != "$HOST_ARCH" ] && todo="dpkg --add-architecture $ARCH; "
      todo="${todo}apt-get update; "
    fi
    [ -n "$need" ] && todo="${todo}apt-get install -y$need; "
    die "the $BOARD board needs, as root: ${todo%; }"
  fi
  setup() {
    if [ "$ARCH" != "$HOST_ARCH" ] && ! dpkg --print-foreign-architectures | grep -qx "$ARCH"; then
      say "adding architecture $ARCH"
      dpkg --add-architecture "$ARCH"
    fi
    if ! apt_knows; then
      say "apt-get update"
      apt-get update -qq
    fi
    if [ -n "$need" ]; then
      say "installing$need"
      DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $need >/dev/null ||
        { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $need >/dev/null; }
    fi
  }
  locked setup
  apt_knows || die "apt does not offer $META:$ARCH"
fi

# The current image package is the meta package's dependency.
image=$(apt-cache depends "$META:$ARCH" | awk '$1 == "Depends:" && $2 ~ /^linux-image-/ { sub(/:.*/, "", $2); print $2; exit }')
[ -n "$image" ] || die "no kernel image behind $META:$ARCH"
version() { apt-cache policy "$1" | awk '$1 == "Candidate:" { print $2 }'; }
stamp="$image:$ARCH $(version "$image:$ARCH") busybox-static:$ARCH $(version "busybox-static:$ARCH") modules: $MODULES"

if [ -f "$KIT/stamp" ] && [ "$(cat "$KIT/stamp")" = "$stamp" ]; then
  exit 0
fi

say "making the kit: $stamp"
tmp=$(mktemp -d build/e2e/kit-$BOARD.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
(cd "$tmp" && locked apt-get download -qq "$image:$ARCH" "busybox-static:$ARCH" 2>&1 |
  grep -v 'unsandboxed as root' || true)
deb=$(ls "$tmp"/linux-image-*.deb) || die "download of $image:$ARCH failed"
bb=$(ls "$tmp"/busybox-static_*.deb) || die "download of busybox-static:$ARCH failed"

mkdir -p "$tmp/x" "$tmp/kit/modules"
dpkg-deb --fsys-tarfile "$deb" | tar -x -C "$tmp/x" --wildcards './boot/vmlinuz-*' \
  './lib/modules/*/kernel/sound/soundcore.ko' './lib/modules/*/kernel/sound/core/*.ko' \
  './lib/modules/*/kernel/sound/drivers/*.ko'
for m in $MODULES; do
  f=$(find "$tmp/x/lib/modules" -name "$m.ko" | head -n1)
  [ -n "$f" ] || die "module $m is not in $image"
  cp "$f" "$tmp/kit/modules/"
done
vmlinuz=$(ls "$tmp"/x/boot/vmlinuz-*)
if [ "$ARCH" = amd64 ]; then
  # PVH boots the ELF kernel inside the bzImage: the payload named by the setup
  # header (its offset from the protected-mode code, then its length), xz-packed.
  u8() { od -An -tu1 -j "$2" -N1 "$1" | tr -d ' '; }
  u32() { od -An -tu4 -j "$2" -N4 "$1" | tr -d ' '; }
  sects=$(u8 "$vmlinuz" $((0x1f1)))
  [ "$sects" = 0 ] && sects=4
  off=$(( (sects + 1) * 512 + $(u32 "$vmlinuz" $((0x248))) ))
  len=$(u32 "$vmlinuz" $((0x24c)))
  tail -c +$((off + 1)) "$vmlinuz" | head -c "$len" | xz -dc --single-stream >"$tmp/kit/kernel" ||
    die "cannot unpack the ELF kernel from $vmlinuz"
else
  cp "$vmlinuz" "$tmp/kit/kernel"
fi
dpkg-deb -x "$bb" "$tmp/bb"
cp "$tmp/bb/bin/busybox" "$tmp/kit/busybox"
echo "$stamp" >"$tmp/kit/stamp"
rm -rf "$KIT"
mkdir -p "$(dirname "$KIT")"
mv "$tmp/kit" "$KIT"
say "kit ready in $KIT"
