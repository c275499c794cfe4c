# The targets' table: one row per shipped executable, every row the same fields, read
# by make, the release and its test, check-flags, the presets' generator, the kits and
# (the row of one name) the toolchain files, cmake/NAME.cmake through cmake/target.cmake.
# TARGETS_ALL names them, in the order of the release; target NAME sets one row, each
# field in the variable that the first line names in capitals:
#   NAME     the build folder and the preset, build/NAME/korvel
#   FILE     the released file, korvel-<version>-FILE
#   TRIPLE   the compiler's, Debian's g++-TRIPLE (g++ where it is the machine's own)
#   ARCH     the Debian architecture of its C libraries
#   DEBS     the Debian architectures of its packages, comma-separated; - for none
#   MUSL     where its musl comes from: debian (musl-dev:ARCH), a release's name (that
#            release's musl-dev:ARCH, unpacked by scripts/musl-fetch), or source
#            (Debian's source package, built by scripts/musl-build)
#   MUSL_TRIPLE  Debian's musl triplet, which names its folders and its C driver
#            (MUSL_TRIPLE-gcc); no rule gives it from the others (i386, powerpc64le,
#            mips64el without the compiler's abi64)
#   CPU      CMake's processor and qemu's: qemu-CPU-static runs it
#   OLDEST   qemu's oldest core that runs it; BEFORE the one before, which must die at
#            SIGILL (- where qemu has none, or runs the code there)
#   CAP      its most bytes, or -
#   GLIBC    what a glibc build of it serves: tests (the unit tests under qemu, the
#            preset NAME-glibc) and helpers (the boards' helpers, helpers-NAME)
#   UNIT_CPU qemu's core that runs the unit tests: - for OLDEST, or one where the glibc
#            of ARCH needs more: Debian's MIPS ports are hard-float, and qemu's user
#            mode emulates no FPU that the core lacks, as the kernel does
#   READELF  the machine readelf names; FILE_SAYS what file(1) starts with
# Derived: PACKAGE_ARCHES (DEBS, space-separated, empty for -), CXX_PKG (the compiler's
# package), MUSL_ROOT (where an unpacked or built musl lies, or empty).
TARGETS_TABLE='
name     | file     | triple                  | arch     | debs        | musl   | musl_triple            | cpu      | oldest           | before  | cap   | glibc         | unit_cpu | readelf                       | file_says
armv7    | armv7    | arm-linux-gnueabihf     | armhf    | -           | debian | arm-linux-musleabihf   | arm      | cortex-a8        | arm1176 | 32768 | tests,helpers | -        | ARM                           | ELF 32-bit LSB executable, ARM, EABI5
armel    | armv5te  | arm-linux-gnueabi       | armel    | armel,armhf | debian | arm-linux-musleabi     | arm      | arm926           | ti925t  | 40960 | tests,helpers | -        | ARM                           | ELF 32-bit LSB executable, ARM, EABI5
aarch64  | aarch64  | aarch64-linux-gnu       | arm64    | arm64       | debian | aarch64-linux-musl     | aarch64  | cortex-a53       | -       | -     | tests,helpers | -        | AArch64                       | ELF 64-bit LSB executable, ARM aarch64
x86_64   | x86_64   | x86_64-linux-gnu        | amd64    | amd64       | debian | x86_64-linux-musl      | x86_64   | qemu64           | -       | -     | helpers       | -        | Advanced Micro Devices X86-64 | ELF 64-bit LSB executable, x86-64
riscv64  | riscv64  | riscv64-linux-gnu       | riscv64  | riscv64     | trixie | riscv64-linux-musl     | riscv64  | rv64             | -       | -     | tests,helpers | -        | RISC-V                        | ELF 64-bit LSB executable, UCB RISC-V, RVC, double-float ABI
mipsel   | mipsel   | mipsel-linux-gnu        | mipsel   | mipsel      | debian | mipsel-linux-musl      | mipsel   | 24Kc             | 4Kc     | 49152 | tests,helpers | 24Kf     | MIPS R3000                    | ELF 32-bit LSB executable, MIPS, MIPS32 rel2
mips     | mips     | mips-linux-gnu          | mips     | mips        | source | mips-linux-musl        | mips     | 24Kc             | 4Kc     | 49152 | tests,helpers | 24Kf     | MIPS R3000                    | ELF 32-bit MSB executable, MIPS, MIPS32 rel2
i386     | i386     | i686-linux-gnu          | i386     | i386        | debian | i386-linux-musl        | i386     | pentium2         | -       | 49152 | tests,helpers | -        | Intel 80386                   | ELF 32-bit LSB executable, Intel 80386
ppc64le  | ppc64le  | powerpc64le-linux-gnu   | ppc64el  | ppc64el     | debian | powerpc64le-linux-musl | ppc64le  | power8           | power7  | 49152 | tests,helpers | -        | PowerPC64                     | ELF 64-bit LSB executable, 64-bit PowerPC or cisco 7500, OpenPOWER ELF V2 ABI
mips64el | mips64el | mips64el-linux-gnuabi64 | mips64el | mips64el    | debian | mips64el-linux-musl    | mips64el | MIPS64R2-generic | 5Kc     | 49152 | tests,helpers | -        | MIPS R3000                    | ELF 64-bit LSB executable, MIPS, MIPS64 rel2
s390x    | s390x    | s390x-linux-gnu         | s390x    | s390x       | debian | s390x-linux-musl       | s390x    | qemu             | -       | 49152 | tests,helpers | -        | IBM S/390                     | ELF 64-bit MSB executable, IBM S/390
'

# Each row read once, its fields trimmed and joined by |, by its name.
declare -gA TARGET_ROWS
TARGETS_ALL=""
while IFS='|' read -r -a fields; do
  [ ${#fields[@]} -gt 1 ] || continue
  row=""
  for f in "${fields[@]}"; do
    f=${f#"${f%%[! ]*}"}
    row+="|${f%"${f##*[! ]}"}"
  done
  row=${row#|}
  if [ "${row%%|*}" = name ]; then
    TARGET_FIELDS=${row^^}
    continue
  fi
  TARGET_ROWS[${row%%|*}]=$row
  TARGETS_ALL+="${TARGETS_ALL:+ }${row%%|*}"
done <<<"$TARGETS_TABLE"
unset fields row f
HOST_TRIPLE=$(uname -m)-linux-gnu

target() {
  if [ -z "${TARGET_ROWS[$1]-}" ]; then
    echo "korvel: unknown target '$1' ($TARGETS_ALL)" >&2
    return 1
  fi
  # Each field into the variable that the table's first line names, in capitals.
  local -a names values
  local i
  IFS='|' read -r -a names <<<"$TARGET_FIELDS"
  IFS='|' read -r -a values <<<"${TARGET_ROWS[$1]}"
  for i in "${!names[@]}"; do printf -v "${names[i]}" %s "${values[i]}"; done
  [ "$UNIT_CPU" != - ] || UNIT_CPU=$OLDEST
  # The architectures of its packages, none for -.
  PACKAGE_ARCHES=${DEBS//,/ }
  [ "$DEBS" != - ] || PACKAGE_ARCHES=""
  CXX_PKG=g++-${TRIPLE//_/-}
  [ "$TRIPLE" != "$HOST_TRIPLE" ] || CXX_PKG=g++
  MUSL_ROOT=""
  [ "$MUSL" = debian ] || MUSL_ROOT=build/musl-$NAME
}

# The names of the targets whose row's field $1 (a variable above) matches the
# extended regular expression $2.
targets_where() {
  local t out=()
  for t in $TARGETS_ALL; do
    target "$t"
    [[ ${!1} =~ $2 ]] && out+=("$t")
  done
  echo "${out[*]}"
}

# The Debian packages that building the targets named (every one when none is) needs:
# its compiler and its musl, and for a glibc build its C library.
target_packages() {
  local t
  for t in ${*:-$TARGETS_ALL}; do
    target "$t" || return 1
    echo "$CXX_PKG"
    [ "$MUSL" != debian ] || echo "musl-dev:$ARCH"
    [ "$CXX_PKG" = g++ ] || echo "libc6-dev-$ARCH-cross"
  done | sort -u | tr '\n' ' '
}

# Makes the musl of target $1 where it is not Debian's package, from the top folder.
target_musl() {
  target "$1" || return 1
  case $MUSL in
    debian) ;;
    source) scripts/musl-build "$1" ;;
    *) scripts/musl-fetch "$1" ;;
  esac
}

# The table as make targets prints it: each row's fields, then what follows from them.
targets_print() {
  local t
  sed -n '2,$p' <<<"$TARGETS_TABLE" | sed '/^$/d; s/^/  /'
  printf '\n  %-8s %-28s %-22s %s\n' name compiler musl emulator
  for t in $TARGETS_ALL; do
    target "$t"
    printf '  %-8s %-28s %-22s %s\n' "$NAME" "$CXX_PKG" \
      "$([ "$MUSL" = debian ] && echo "musl-dev:$ARCH" || echo "$MUSL_ROOT")" "qemu-$CPU-static -cpu $OLDEST"
  done
}
