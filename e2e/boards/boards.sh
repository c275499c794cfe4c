# The boards' table, sourced by make, the kit, suite, completion, shell and demo
# scripts and (through tests/words.sh) the model test: BOARDS_ALL names them, and
# board BOARD sets one row, every row the same fields, as the kernel's KUnit runner
# keeps one record per architecture. ARCH (Debian's), META (kernel meta package), ABI
# (golden-file variant), KERNELS (the generations it boots), KERNEL_DEFAULT (the one it
# boots when none is named: 6.1, or its first where it has no 6.1), QEMU (command
# without kernel, initrd and append), CONSOLE, QEMU_PKG, MODULES (the ones to load;
# the kit adds what they depend on), CARDS (the card numbers init waits for), REAL
# (NUMBER=NAME of each real card, whose inventory is e2e/cards/NAME.txt), RUNS (the
# executables it runs, by preset: the first is its own, build/PRESET/korvel, each
# other a run of its own), FAULTS (those of them that run the fault and stress
# tables, each PRESET, or PRESET@GEN,GEN on those generations only), COMPLETION (yes
# when the completion test types at it), HELPERS (the ABI of the helpers: the preset
# helpers-HELPERS builds them); DTB (the device tree of the kernel package to boot
# with), MEM and KARGS (kernel arguments beyond the console's) where a board needs
# them; BACKPORTS (GENERATION=SUITE for each generation whose
# kernel the board takes from a backports suite rather than from its release);
# KCONFIG (the config fragment of the kernel that the kit builds from Debian's source,
# with a busybox likewise, for an ARCH that Debian ships neither for; META is then
# unused). `make boards` prints the rows.

# The loopback driver makes card 0 as it comes and card 1 small, for our controls.
ALOOP_ARGS="index=0,1 enable=1,1 pcm_substreams=8,1"

BOARDS_ALL="armv7 arm64 arm64-16k x86_64 riscv64 armv6 mipsel mips i386 ppc64el mips64el s390x"

# Kernel generations, each the Debian release that ships it; 6.1 is the one the
# plain golden files hold.
KERNELS_ALL="5.10 6.1 6.12 7.2"
KERNEL_BASE=6.1

# The middles of the golden files that answer for generation $1 and ABI $2, nearest
# first, each a NAME.MIDDLE.EXT: the generation's own and each one's between it and
# the one the plain files hold, of the ABI and then of any, then the ABI's; the plain
# NAME.EXT answers last. 7.2 thus takes 6.12's variant, where 7.2 has none.
variants() {
  local gens i b n
  gens=($KERNELS_ALL)
  for i in "${!gens[@]}"; do
    [ "${gens[i]}" = "$KERNEL_BASE" ] && b=$i
    [ "${gens[i]}" = "$1" ] && n=$i
  done
  for ((i = n; i != b; i += n > b ? -1 : 1)); do echo "${gens[i]}.$2 ${gens[i]}"; done
  echo "$2"
}
suite_of() {
  case $1 in
    5.10) echo bullseye ;;
    6.1) echo bookworm ;;
    6.12) echo trixie ;;
    7.2) echo forky ;;
    *) echo "e2e: unknown kernel '$1' ($KERNELS_ALL)" >&2; return 1 ;;
  esac
}
# The suite that the board of the last board() call takes generation $1's kernel
# from: its release, or the one that BACKPORTS names for it.
board_suite() {
  local b
  for b in $BACKPORTS; do [ "${b%%=*}" != "$1" ] || { echo "${b#*=}"; return 0; }; done
  suite_of "$1"
}
# The configuration of a generation (a number) or of a suite (a name) is that suite's.
apt_suite() {
  case $1 in [0-9]*) suite_of "$1" ;; *) echo "$1" ;; esac
}

# apt through the configuration of our own for a generation's release, under
# build/e2e/apt/ (made by apt_ready), for APT_ARCHES; from any folder.
# The machine's installed packages are none of its business: a newer busybox-static
# installed here would otherwise be the candidate of an older release.
BOARDS_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
APT_ROOT=${BOARDS_DIR%/e2e/boards}/build/e2e/apt
# The architectures of the boards whose kernel and busybox are Debian's, and of the
# targets whose musl is another release's package (scripts/musl-fetch), once asked.
apt_arches() {
  [ -z "${APT_ARCHES:-}" ] || return 0
  APT_ARCHES=$(
    for b in $BOARDS_ALL; do board "$b" && [ -n "$KCONFIG" ] || echo "$ARCH"; done
    . "$BOARDS_DIR/targets.sh"
    for t in $TARGETS_ALL; do target "$t" && [[ $MUSL =~ ^(debian|source)$ ]] || echo "$ARCH"; done
  )
  APT_ARCHES=$(echo $(sort -u <<<"$APT_ARCHES"))
}
apt_of() {
  local dir arch
  apt_arches
  dir=$APT_ROOT/$(apt_suite "$1")
  shift
  set -- "$@" -o Dir::Etc::sourcelist="$dir/sources.list" -o Dir::Etc::sourceparts="$dir/sources.list.d" \
    -o Dir::State::Lists="$dir/lists" -o Dir::State::status=/dev/null -o Dir::Cache="$dir/cache" \
    -o Dir::Cache::pkgcache=pkgcache.bin -o Dir::Cache::srcpkgcache=srcpkgcache.bin
  for arch in $APT_ARCHES; do set -- "$@" -o APT::Architectures::="$arch"; done
  "$@"
}

# Makes that configuration for a generation's release or a suite (say and die are the
# caller's; the caller holds build/e2e/apt.lock): the machine's Debian suites, each
# one's release name swapped for ours, with their source packages for the releases of
# APT_SOURCES. A backports suite, RELEASE-backports, is its release's suites and
# itself, since its busybox is the release's.
# Its sources and lists are made again when a day old, or when APT_ARCHES or
# APT_SOURCES is not what they were fetched for.
APT_SOURCES="bookworm"
apt_ready() {
  local suite dir
  apt_arches
  suite=$(apt_suite "$1")
  dir=$APT_ROOT/$suite
  [ -f "$dir/sources.list" ] && [ "$(cat "$dir/architectures" 2>/dev/null)" = "$APT_ARCHES $APT_SOURCES" ] &&
    [ -n "$(find "$dir/lists" -maxdepth 1 -name '*_Packages*' -mmin -1440 | head -n1)" ] &&
    return 0
  mkdir -p "$dir/sources.list.d" "$dir/lists/partial" "$dir/cache/archives/partial"
  apt-get indextargets --format '$(ORIGIN) $(REPO_URI) $(RELEASE) $(COMPONENT)' 'Created-By: Packages' |
    awk -v suite="${suite%-backports}" -v bpo="${suite#"${suite%-backports}"}" \
      -v src=" $APT_SOURCES " '$1 == "Debian" {
      sub(/^[^-]*/, suite, $3); print "deb", $2, $3, $4
      if (bpo != "" && $3 == suite) print "deb", $2, suite bpo, $4
      if (index(src, " " suite " ")) print "deb-src", $2, $3, $4 }' |
    sort -u >"$dir/sources.list"
  [ -s "$dir/sources.list" ] || die "the machine's apt sources name no Debian suite"
  say "apt-get update for $suite"
  # A release's security suite may lack an architecture; the kit needs the main one.
  # What is left goes to standard error: a caller's output may be a folder's name.
  apt_of "$1" apt-get update -qq 2>&1 |
    grep -v -e '^W:' -e '^E: Failed to fetch .*-security/.* 404 ' -e '^E: Some index files failed to download' >&2 || true
  echo "$APT_ARCHES $APT_SOURCES" >"$dir/architectures"
}

# The newest version of the source package $2 that the configuration of generation $1
# offers, for a build from Debian's source where no binary package exists.
source_version() {
  apt_of "$1" apt-cache showsrc --only-source "$2" | awk '$1 == "Version:" { print $2 }' |
    sort -V | tail -n1
}

# Adds a sound device of qemu to QEMU, with a silent back end of its own.
audio=0
sound() {
  local dev=$1
  shift
  audio=$((audio + 1))
  QEMU="$QEMU -audiodev none,id=a$audio -device $dev,audiodev=a$audio${1:+,$*}"
}
# Two HDA controllers: one codec on the first (card 6), two codecs on one link of the
# other (card 8).
two_hdas() {
  QEMU="$QEMU -device intel-hda,id=hda0"
  sound hda-duplex bus=hda0.0
  QEMU="$QEMU -device ich9-intel-hda,id=hda1"
  sound hda-micro bus=hda1.0,cad=0
  sound hda-output bus=hda1.0,cad=1
}

# The cards of the Malta boards, of either byte order: two USB audio devices, AC'97 and
# ES1370, with the dummy and virtual MIDI cards.
malta_cards() {
  QEMU="$QEMU -device qemu-xhci,id=xhci"
  sound usb-audio bus=xhci.0,port=1
  sound usb-audio bus=xhci.0,port=2,multi=on
  sound AC97
  sound ES1370
  MODULES="$MODULES snd-dummy snd-seq-virmidi snd-virmidi"
  MODULES="$MODULES xhci-pci snd-usb-audio snd-intel8x0 snd-ens1370"
  CARDS="$CARDS 2 3 4 5 9 10" REAL="4=usb-stereo 5=usb-multi 9=ac97 10=es1370"
}

board() {
  MODULES="snd-aloop"
  CARDS="0 1" REAL=""
  KERNELS=$KERNELS_ALL
  DTB="" MEM=256 KARGS="" COMPLETION=yes KCONFIG="" BACKPORTS=""
  audio=0
  case $1 in
    armv7)
      # highmem=off: the kernel without LPAE cannot reach the PCI window above 4 GB.
      ARCH=armhf META=linux-image-armmp ABI=ilp32 CONSOLE=ttyAMA0
      QEMU="qemu-system-arm -M virt,highmem=off -cpu cortex-a15" QEMU_PKG=qemu-system-arm
      QEMU="$QEMU -device qemu-xhci,id=xhci"
      sound usb-audio bus=xhci.0,port=1
      sound usb-audio bus=xhci.0,port=2,multi=on
      MODULES="$MODULES xhci-pci snd-usb-audio"
      CARDS="$CARDS 4 5" REAL="4=usb-stereo 5=usb-multi"
      RUNS="armv7 armel" FAULTS=armv7 HELPERS=armv7 ;;
    arm64 | arm64-16k)
      # The same ARMv7 executables, through the kernel's 32-bit compat layer, and the
      # native one, which makes the fault cases' requests.
      RUNS="armv7 aarch64 armel" FAULTS=aarch64
      ARCH=arm64 META=linux-image-arm64 ABI=ilp32 CONSOLE=ttyAMA0
      QEMU="qemu-system-aarch64 -M virt -cpu cortex-a57" QEMU_PKG=qemu-system-arm
      if [ "$1" = arm64-16k ]; then
        # Debian's kernel with 16K pages, on a CPU with that granule: cortex-a76 runs
        # the suite in half the time of max under TCG.
        META=linux-image-arm64-16k KERNELS="6.12 7.2" RUNS="armv7 aarch64"
        QEMU="qemu-system-aarch64 -M virt -cpu cortex-a76"
      fi
      QEMU="$QEMU -device qemu-xhci,id=xhci"
      sound usb-audio bus=xhci.0,port=1
      two_hdas
      MODULES="$MODULES xhci-pci snd-usb-audio snd-hda-codec-generic snd-hda-intel"
      CARDS="$CARDS 4 6 8" REAL="4=usb-stereo 6=hda-hp 8=hda-two-codecs"
      HELPERS=armv7 ;;
    x86_64)
      # PVH boot of the uncompressed kernel: more than twice as fast under TCG.
      ARCH=amd64 META=linux-image-amd64 ABI=lp64 CONSOLE=ttyS0
      QEMU="qemu-system-x86_64 -M pc -accel tcg" QEMU_PKG=qemu-system-x86
      QEMU="$QEMU -device qemu-xhci,id=xhci"
      sound usb-audio bus=xhci.0,port=1
      QEMU="$QEMU -device intel-hda,id=hda0"
      sound hda-duplex bus=hda0.0
      sound AC97
      sound ES1370
      # The i386 executable too, through the kernel's 32-bit compat layer.
      RUNS="x86_64 i386" FAULTS="x86_64 i386" HELPERS=x86_64
      # The dummy driver's card, and a virtual MIDI card that has no controls.
      MODULES="$MODULES snd-dummy snd-seq-virmidi snd-virmidi"
      MODULES="$MODULES xhci-pci snd-usb-audio snd-hda-codec-generic snd-hda-intel"
      MODULES="$MODULES snd-intel8x0 snd-ens1370 snd-pcsp"
      CARDS="$CARDS 2 3 4 6 9 10 14" REAL="4=usb-stereo 6=hda-hp 9=ac97 10=es1370 14=pcsp" ;;
    riscv64)
      # Debian builds riscv64 from trixie on; qemu's OpenSBI starts the kernel.
      ARCH=riscv64 META=linux-image-riscv64 ABI=lp64 CONSOLE=ttyS0 KERNELS="6.12 7.2"
      QEMU="qemu-system-riscv64 -M virt" QEMU_PKG=qemu-system-misc
      QEMU="$QEMU -device qemu-xhci,id=xhci"
      sound usb-audio bus=xhci.0,port=1
      sound usb-audio bus=xhci.0,port=2,multi=on
      two_hdas
      MODULES="$MODULES xhci-pci snd-usb-audio snd-hda-codec-generic snd-hda-intel"
      CARDS="$CARDS 4 5 6 8" REAL="4=usb-stereo 5=usb-multi 6=hda-hp 8=hda-two-codecs"
      RUNS=riscv64 FAULTS=riscv64 HELPERS=riscv64 ;;
    armv6)
      # A Raspberry Pi Zero (ARM1176) with Debian's armel kernel; bullseye's index here
      # has no armel, and Debian dropped armel after trixie. raspi takes only its own
      # memory size. qemu does not map the power domain's registers, whose driver
      # panics probing them; earlycon=pl011,0x20201000 shows such a death.
      ARCH=armel META=linux-image-rpi ABI=ilp32 CONSOLE=ttyAMA0 KERNELS="6.1 6.12"
      # The guest's clock counts its instructions while it runs (one a nanosecond): on
      # the host's clock, on a busy host, about one boot in ten hung (booting, waiting
      # for a USB card or powering off); none in 72 this way.
      QEMU="qemu-system-arm -M raspi0 -icount shift=0" QEMU_PKG=qemu-system-arm
      DTB=bcm2835-rpi-zero.dtb MEM=512 KARGS="initcall_blacklist=bcm2835_power_driver_init"
      # The USB audio devices on the SoC's dwc2 controller, built into the kernel.
      sound usb-audio bus=usb-bus.0
      sound usb-audio bus=usb-bus.0,multi=on
      MODULES="$MODULES snd-usb-audio"
      CARDS="$CARDS 4 5" REAL="4=usb-stereo 5=usb-multi"
      # ARMv7 code dies on the ARM1176 at its first instruction.
      RUNS=armel FAULTS=armel HELPERS=armel ;;
    mipsel)
      # A router's MIPS32r2 core with no FPU on qemu's Malta board; Debian builds
      # mipsel up to bookworm only, and its Malta kernel has no HDA driver.
      ARCH=mipsel META=linux-image-4kc-malta ABI=ilp32 CONSOLE=ttyS0 KERNELS="6.1"
      QEMU="qemu-system-mipsel -M malta -cpu 24Kc" QEMU_PKG=qemu-system-mips
      malta_cards
      RUNS=mipsel FAULTS=mipsel HELPERS=mipsel ;;
    mips)
      # The same board with a big-endian core, as most routers' are. No Debian release
      # has a big-endian MIPS kernel or busybox: the kit builds both from Debian's
      # source. Debian's bash-static, which the completion test types at, has no
      # big-endian MIPS build either.
      ARCH=mips META="" ABI=ilp32 CONSOLE=ttyS0 KERNELS="6.1" KCONFIG=e2e/boards/mips.config
      QEMU="qemu-system-mips -M malta -cpu 24Kc" QEMU_PKG=qemu-system-mips
      malta_cards
      COMPLETION=no RUNS=mips FAULTS=mips HELPERS=mips ;;
    i386)
      # Debian's 686 kernel, whose ISA drivers the amd64 kernels lack, on qemu's pc with
      # the x86_64 board's cards and the ISA cards of its own. Under -nodefaults irq 7
      # is free for the CS4231A: qemu's irq 9 is ACPI's, 10 the AC'97's and ES1370's.
      ARCH=i386 META=linux-image-686 ABI=ilp32 CONSOLE=ttyS0 KERNELS="5.10 6.1"
      QEMU="qemu-system-i386 -M pc -accel tcg -nodefaults -serial stdio" QEMU_PKG=qemu-system-x86
      QEMU="$QEMU -device qemu-xhci,id=xhci"
      sound usb-audio bus=xhci.0,port=1
      QEMU="$QEMU -device intel-hda,id=hda0"
      sound hda-duplex bus=hda0.0
      sound AC97
      sound ES1370
      sound sb16
      sound cs4231a irq=7,dma=0
      QEMU="$QEMU -device adlib,iobase=0x380"
      MODULES="$MODULES snd-dummy snd-seq-virmidi snd-virmidi"
      MODULES="$MODULES xhci-pci snd-usb-audio snd-hda-codec-generic snd-hda-intel"
      MODULES="$MODULES snd-intel8x0 snd-ens1370"
      # The ISA drivers after the PCI and USB ones; an ISA probe that fails still loads.
      MODULES="$MODULES snd-pcsp snd-sb16 snd-cs4231 snd-adlib"
      CARDS="$CARDS 2 3 4 6 9 10 11 13 14 15"
      REAL="4=usb-stereo 6=hda-hp 9=ac97 10=es1370 11=sb16 13=cs4231a 14=pcsp 15=adlib"
      RUNS=i386 FAULTS=i386 HELPERS=i386 ;;
    ppc64el)
      # POWER9 under pseries, with the firmware's mitigations that TCG lacks turned off.
      # No HDA: qemu builds ppc64 as a big-endian target and swaps the HDA controller's
      # register writes, so the driver finds no codec. Debian's kernel has no
      # CONFIG_COMPAT, so no 32-bit file runs here.
      ARCH=ppc64el META=linux-image-powerpc64le ABI=lp64 CONSOLE=hvc0 KERNELS="6.1 6.12 7.2"
      QEMU="qemu-system-ppc64 -M pseries,cap-cfpc=broken,cap-sbbc=broken,cap-ibs=broken,cap-ccf-assist=off"
      QEMU="$QEMU -cpu POWER9 -vga none" QEMU_PKG=qemu-system-ppc
      QEMU="$QEMU -device qemu-xhci,id=xhci"
      sound usb-audio bus=xhci.0,port=1
      sound ES1370
      MODULES="$MODULES xhci-pci snd-usb-audio snd-ens1370"
      CARDS="$CARDS 4 10" REAL="4=usb-stereo 10=es1370"
      RUNS=ppc64le FAULTS=ppc64le HELPERS=ppc64le ;;
    mips64el)
      # The mipsel board's Malta with a 64-bit core; Debian's 6.12 for mips64el is in
      # bookworm's backports, as trixie has no mips64el. The mipsel executable runs too,
      # through the kernel's o32 compat layer (CONFIG_MIPS32_O32), and makes the fault
      # tables' requests on 6.1 only: 6.12's kernel oopses in
      # ptrace_get_syscall_info_entry, loading an o32 tracee's stack argument from
      # the tracer's address space, at the tracer's first stop.
      ARCH=mips64el META=linux-image-5kc-malta ABI=lp64 CONSOLE=ttyS0 KERNELS="6.1 6.12"
      BACKPORTS="6.12=bookworm-backports"
      QEMU="qemu-system-mips64el -M malta -cpu MIPS64R2-generic" QEMU_PKG=qemu-system-mips
      malta_cards
      RUNS="mips64el mipsel" FAULTS="mips64el mipsel@6.1" HELPERS=mips64el ;;
    s390x)
      # The only 64-bit big-endian machine here. qemu has no sound device or USB
      # controller for it: its cards are the loopback ones.
      ARCH=s390x META=linux-image-s390x ABI=lp64 CONSOLE=ttysclp0 KERNELS="6.1 6.12 7.2"
      QEMU="qemu-system-s390x -M s390-ccw-virtio" QEMU_PKG=qemu-system-misc
      RUNS=s390x FAULTS=s390x HELPERS=s390x ;;
    *)
      echo "e2e: unknown board '$1' ($BOARDS_ALL)" >&2
      return 1 ;;
  esac
  case " $KERNELS " in
    *" $KERNEL_BASE "*) KERNEL_DEFAULT=$KERNEL_BASE ;;
    *) KERNEL_DEFAULT=${KERNELS%% *} ;;
  esac
  KORVEL_DEFAULT=build/${RUNS%% *}/korvel
  QEMU="$QEMU -m $MEM -nographic -no-reboot"
  APPEND="console=$CONSOLE quiet loglevel=0 panic=-1 rdinit=/init${KARGS:+ $KARGS}"
}

# Whether the run of executable $1 on generation $2 makes the fault and stress tables'
# requests, as FAULTS of the last board() call says.
faults_on() {
  local f
  for f in $FAULTS; do
    [ "$f" != "$1" ] || return 0
    [[ $f != "$1@"* || ",${f#*@}," != *",$2,"* ]] || return 0
  done
  return 1
}

# The boards that a line of the tables runs on, into LINE_BOARDS: those that its boards
# field $1 names, or where that is -, every board whose CARDS hold the card of korvel's
# words $2 (the words after >/dev/full, @lock CARD NAME or @as USER MODE GROUP, as the
# shell reads them). That card is the last that korvel takes, a -D before a signed
# 32-bit number, and 0 without one; a card that no board has (7, 12, -1) is absent
# alike everywhere, so such a line runs on every board. run.sh, completion.sh and the
# model test (through tests/words.sh) all select by it.
line_boards() {
  local card=0 sign n b
  LINE_BOARDS=${1//,/ }
  if [ "$1" != - ]; then
    for b in $LINE_BOARDS; do
      [[ " $BOARDS_ALL " == *" $b "* ]] || { echo "e2e: a line names the board '$b' ($BOARDS_ALL)" >&2; return 1; }
    done
    return 0
  fi
  if [ -z "${BOARD_CARDS[*]-}" ]; then
    declare -gA BOARD_CARDS
    for b in $BOARDS_ALL; do BOARD_CARDS[$b]=$(board "$b" && echo $CARDS); done
  fi
  eval "set -- ${2#>/dev/full}"
  case ${1-} in @lock) shift 3 ;; @as) shift 4 ;; esac
  while [ $# -gt 0 ]; do
    if [ "$1" = -D ] && [[ ${2-} =~ ^([+-]?)0*([0-9]{1,10})$ ]]; then
      sign=${BASH_REMATCH[1]#+} n=$((10#${BASH_REMATCH[2]}))
      if ((n <= 2147483647 + ${#sign})); then
        card=$sign$n
        [ "$n" != 0 ] || card=0
        shift
      fi
    fi
    shift
  done
  LINE_BOARDS=""
  for b in $BOARDS_ALL; do
    [[ " ${BOARD_CARDS[$b]} " != *" $card "* ]] || LINE_BOARDS="$LINE_BOARDS $b"
  done
  LINE_BOARDS=${LINE_BOARDS# }
  [ -n "$LINE_BOARDS" ] || LINE_BOARDS=$BOARDS_ALL
}

# A 64-bit korvel on the arm64 board (the aarch64 executable) takes the 64-bit golden
# files and a helper of its own ABI, and a run folder of its own; a 32-bit one on the
# x86_64 board (the i386 executable) or the mips64el board (the mipsel one) takes the
# 32-bit golden files and the helpers of its ABI, whose tracer stops at the 32-bit
# system call.
korvel_abi() {
  local class
  class=$(od -An -tx1 -j4 -N1 "$1" 2>/dev/null)
  if [ "$ARCH" = arm64 ] && [ "$class" = " 02" ]; then
    ABI=lp64 HELPERS=aarch64 RUN_SUFFIX=-aarch64
  elif [ "$ARCH" = amd64 ] && [ "$class" = " 01" ]; then
    ABI=ilp32 HELPERS=i386 RUN_SUFFIX=-i386
  elif [ "$ARCH" = mips64el ] && [ "$class" = " 01" ]; then
    ABI=ilp32 HELPERS=mipsel RUN_SUFFIX=-mipsel
  fi
}

# Arguments of each module at load time. Card numbers are fixed here, since the
# drivers probe in no stable order.
module_args() {
  case $1 in
    snd-aloop) echo "$ALOOP_ARGS" ;;
    snd-dummy) echo "index=2" ;;
    snd-virmidi) echo "index=3" ;;
    snd-usb-audio) echo "index=4,5" ;;
    # The first controller's codec gets its line out declared a headphone and the
    # hint for an independent headphone (e2e/boards/hda-hp.patch): an enumerated control.
    snd-hda-intel) echo "index=6,8 patch=hda-hp.patch" ;;
    snd-intel8x0) echo "index=9" ;;
    snd-ens1370) echo "index=10" ;;
    # isapnp=0: with it, no card appears, and insmod still succeeds.
    snd-sb16) echo "index=11 isapnp=0 port=0x220 irq=5 dma8=1 dma16=5" ;;
    snd-cs4231) echo "index=13 port=0x534 irq=7 dma1=0 dma2=-1" ;;
    snd-pcsp) echo "index=14" ;;
    snd-adlib) echo "index=15 port=0x380" ;;
  esac
}
