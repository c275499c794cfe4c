#!/bin/bash
# Makes the boot kit of one board and kernel generation under build/e2e/kit/BOARD/KERNEL:
# Debian's kernel of the board's architecture from the release that ships that
# generation (or the backports suite that the row's BACKPORTS names), the modules to
# load with those they depend on, in load order, and a static busybox. The kit is
# reused while apt offers the same packages, and remade when one changes. A board
# with a KCONFIG, whose architecture Debian ships neither for, has both built from
# Debian's source (e2e/boards/linux.sh, e2e/boards/busybox.sh), and its kit is
# remade when either is built again.
#
#   e2e/boards/kit.sh BOARD [KERNEL]     (the board's default generation when not given)
#
# The releases' package lists come from an apt configuration of our own under
# build/e2e/apt/, made from the machine's Debian sources with only the release
# changed. Installs the host packages it needs when run as root; otherwise names them.
set -eu
cd "$(dirname "$0")/../.."
. e2e/boards/boards.sh
board "$1"
BOARD=$1 KERNEL=${2:-$KERNEL_DEFAULT}
SUITE=$(board_suite "$KERNEL")
KIT=build/e2e/kit/$BOARD/$KERNEL
mkdir -p build/e2e

say() { echo "e2e[$BOARD $KERNEL]: $*"; }
die() { echo "e2e[$BOARD $KERNEL]: error: $*" >&2; exit 1; }

# apt and dpkg take one caller at a time; the boards' kits are made in parallel. Runs
# that share a kit may ask for it at the same time: one makes it, the others find it made.
exec 9>build/e2e/apt.lock
mkdir -p "$(dirname "$KIT")"
exec 8>"$KIT.lock"
flock 8
locked() { flock 9; "$@"; local rc=$?; flock -u 9; return $rc; }

# Host commands and the packages that bring them.
need=""
want() { command -v "$1" >/dev/null 2>&1 || need="$need $2"; }
want cpio cpio
want xz xz-utils
[ "$ARCH" = amd64 ] && want zstd zstd
want "${QEMU%% *}" "$QEMU_PKG"
# The helpers' compiler, as the targets' table names it; in a subshell, since a
# target's row has fields of the board's names.
cxx=$(. e2e/boards/targets.sh && target "$HELPERS" && echo "$TRIPLE-g++ $CXX_PKG")
want $cxx
want cmake cmake
want ninja ninja-build
# A kernel's build, and a source package's unpacking.
if [ -n "$KCONFIG" ]; then
  want bc bc
  want flex flex
  want bison bison
  want dpkg-source dpkg-dev
  [ -e /usr/include/libelf.h ] || need="$need libelf-dev"
  [ -e /usr/include/openssl/ssl.h ] || need="$need libssl-dev"
fi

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
aptq() { apt_of "$SUITE" "$@"; }
locked apt_ready "$SUITE"

# apt keeps its cache of the lists in the configuration's cache folder, built by the
# first query after an update; the boards' queries take turns so as to share it.
version() { locked aptq apt-cache policy "$1" | awk '$1 == "Candidate:" { print $2 }'; }
if [ -n "$KCONFIG" ]; then
  linux=$(e2e/boards/linux.sh "$BOARD" "$KERNEL")
  bbdir=$(e2e/boards/busybox.sh "$BOARD")
  kernel=$(cat "$linux/stamp") busybox=$(cat "$bbdir/stamp")
  offered="built: $kernel $busybox modules: $MODULES"
else
  # The generation's kernels of the meta package's flavour that apt offers, newest
  # first, as "package version": the archive may still list one that no longer downloads.
  flavour=${META#linux-image-}
  names=$(locked aptq apt-cache pkgnames "linux-image-$KERNEL." |
    grep -E "^linux-image-${KERNEL//./\\.}\.[0-9][^-]*(-[0-9]+)?-$flavour\$" | sed "s/\$/:$ARCH/")
  kernels=$([ -z "$names" ] || locked aptq apt-cache madison $names |
    awk -F' *[|] *' '{ sub(/:.*/, "", $1); print $1, $2 }' | sort -u | sort -k2,2Vr)
  [ -n "$kernels" ] || die "no $flavour kernel of $KERNEL in $SUITE"
  busybox="busybox-static:$ARCH $(version "busybox-static:$ARCH")"
  # The kit is made anew when apt offers another kernel, busybox or module list.
  offered="offered: ${kernels%%$'\n'*} $busybox modules: $MODULES"
fi

if [ -f "$KIT/stamp" ] && [ "$(sed -n 2p "$KIT/stamp")" = "$offered" ]; then
  exit 0
fi

say "making the kit: $offered"
mkdir -p "$(dirname "$KIT")"
tmp=$(mktemp -d "$KIT.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/x" "$tmp/kit/modules" "$tmp/bb/bin"
if [ -n "$KCONFIG" ]; then
  cp -r "$linux"/. "$tmp/x"
  cp "$bbdir/busybox" "$tmp/bb/bin/busybox"
else
  (cd "$tmp" && locked aptq apt-get download -qq "${busybox%% *}" 2>&1 |
    grep -v 'unsandboxed as root' || true)
  bb=$(ls "$tmp"/busybox-static_*.deb) || die "download of ${busybox%% *} failed"
  # From 7.x on the image package is empty: the kernel and the modules are packages
  # of their own, which it depends on.
  mkdir -p "$tmp/debs"
  failed=""
  while read -r image v; do
    parts=$(locked aptq apt-cache depends "$image:$ARCH" |
      awk '$1 == "Depends:" && $2 ~ /^linux-(binary|modules)-/ { print $2 }')
    rm -f "$tmp"/debs/*
    if (cd "$tmp/debs" && locked aptq apt-get download -qq ${parts:-$image:$ARCH} >/dev/null 2>&1); then
      kernel="$image $v"
      break
    fi
    failed="$failed $v"
  done <<<"$kernels"
  [ -n "${kernel:-}" ] || die "no $flavour kernel of $KERNEL downloads (tried$failed)"
  say "kernel $kernel${failed:+ (did not download:$failed)}"

  # Trixie keeps the modules under usr/lib/modules, xz-packed; from 7.x on the kernel
  # is there too.
  for deb in "$tmp"/debs/*.deb; do
    want=()
    case ${deb##*/} in linux-image-* | linux-binary-*) want+=('*/vmlinu[xz]*') ;; esac
    case ${deb##*/} in linux-image-* | linux-modules-*) want+=('*/modules/*/kernel/*') ;; esac
    case ${deb##*/} in linux-image-*) want+=(${DTB:+"*/$DTB"}) ;; esac
    dpkg-deb --fsys-tarfile "$deb" | tar -x -C "$tmp/x" --wildcards "${want[@]}"
  done
  dpkg-deb -x "$bb" "$tmp/bb"
fi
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
  [ -n "$f" ] || die "module $m is not in ${kernel%% *}"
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

# riscv64's kernel up to 6.12 is an Image, boot/vmlinux-*.
vmlinuz=$(find "$tmp/x" -name 'vmlinu[xz]*' -type f)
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
cp "$(find "$tmp/bb" -path "*/bin/busybox" -type f | head -n1)" "$tmp/kit/busybox"
printf '%s\n' "${kernel/ /:$ARCH } $busybox modules: $MODULES" "$offered" >"$tmp/kit/stamp"
rm -rf "$KIT"
mv "$tmp/kit" "$KIT"
say "kit ready in $KIT ($(wc -l <"$KIT/modules.order") modules)"
