# Static little-endian MIPS32r2 on musl (Debian's mipsel), built as the ARMv7
# executable is (cmake/musl.cmake), for routers. The code has no floating point, so it
# runs on cores without an FPU; scripts/test-release finds no FPU instruction in it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR mipsel)
set(KORVEL_TRIPLET mipsel-linux-gnu)
set(KORVEL_MUSL_TRIPLET mipsel-linux-musl)
# An executable's code, not a library's: calls and addresses without the GOT. With
# -Os and link-time optimization it is the one choice under 48 KB: stripped, 56,256
# bytes at -O2, 55,340 at -Os, 50,984 at -Os with these flags, 47,704 with -flto too.
set(KORVEL_ARCH_FLAGS "-march=mips32r2 -mno-shared -mplt")
set(KORVEL_OPT_FLAGS "-Os -flto")
include(${CMAKE_CURRENT_LIST_DIR}/musl.cmake)
