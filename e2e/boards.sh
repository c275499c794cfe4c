# Facts of each emulated board, sourced by the kit, suite and demo scripts.
# board BOARD sets: ARCH (Debian's), META (kernel meta package), ABI (golden-file
# variant), QEMU (command without kernel, initrd and append), CONSOLE, QEMU_PKG,
# MODULES (load order), CXX_BOARD (compiler of the helper), KORVEL_DEFAULT.

# The loopback driver makes card 0 as it comes and card 1 small, for our controls.
ALOOP_ARGS="index=0,1 enable=1,1 pcm_substreams=8,1"

board() {
  MODULES="soundcore snd snd-timer snd-pcm snd-aloop"
  case $1 in
    armv7)
      ARCH=armhf META=linux-image-armmp ABI=ilp32 CONSOLE=ttyAMA0
      QEMU="qemu-system-arm -M virt -cpu cortex-a15" QEMU_PKG=qemu-system-arm
      CXX_BOARD=arm-linux-gnueabihf-g++ KORVEL_DEFAULT=build/armv7/korvel ;;
    arm64)
      # The same ARMv7 executables, through the kernel's 32-bit compat layer.
      ARCH=arm64 META=linux-image-arm64 ABI=ilp32 CONSOLE=ttyAMA0
      QEMU="qemu-system-aarch64 -M virt -cpu cortex-a57" QEMU_PKG=qemu-system-arm
      CXX_BOARD=arm-linux-gnueabihf-g++ KORVEL_DEFAULT=build/armv7/korvel ;;
    x86_64)
      # PVH boot of the uncompressed kernel: more than twice as fast under TCG.
      ARCH=amd64 META=linux-image-amd64 ABI=lp64 CONSOLE=ttyS0
      QEMU="qemu-system-x86_64 -M pc -accel tcg" QEMU_PKG=qemu-system-x86
      CXX_BOARD=g++ KORVEL_DEFAULT=build/x86_64/korvel
      # The dummy driver's card, and a virtual MIDI card that has no controls.
      MODULES="$MODULES snd-dummy snd-seq-device snd-rawmidi snd-seq snd-seq-midi-event"
      MODULES="$MODULES snd-seq-virmidi snd-virmidi" ;;
    *)
      echo "e2e: unknown board '$1' (armv7, arm64 or x86_64)" >&2
      return 1 ;;
  esac
  QEMU="$QEMU -m 256 -nographic -no-reboot"
  APPEND="console=$CONSOLE quiet loglevel=0 panic=-1 rdinit=/init"
}

# A 64-bit korvel on the arm64 board (the aarch64 executable) takes the 64-bit golden
# files and a helper of its own ABI, and a run folder of its own.
korvel_abi() {
  if [ "$ARCH" = arm64 ] && [ "$(od -An -tx1 -j4 -N1 "$1" 2>/dev/null)" = " 02" ]; then
    ABI=lp64 CXX_BOARD=aarch64-linux-gnu-g++ RUN_SUFFIX=-aarch64
  fi
}

# Arguments of each module at load time.
module_args() {
  case $1 in
    snd-aloop) echo "$ALOOP_ARGS" ;;
    snd-dummy) echo "index=2" ;;
    snd-virmidi) echo "index=3" ;;
  esac
}
