# Static little-endian MIPS32r2 on musl (Debian's mipsel), built as the ARMv7
# executable is (cmake/musl.cmake), for routers. The code has no floating point, so it
# runs on cores without an FPU; scripts/test-release finds no FPU instruction in it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR mipsel)
set(KORVEL_TRIPLET mipsel-linux-gnu)
set(KORVEL_MUSL_TRIPLET mipsel-linux-musl)
# An executable's code, not a library's: calls and addresses without the GOT; and
# small copies made in place, which -Os otherwise leaves to memcpy, one call for each
# word of a row's text. -Os with link-time optimization is the smallest of the
# choices; -O2 is some 8 KB larger.
set(KORVEL_ARCH_FLAGS "-march=mips32r2 -mno-shared -mplt -mno-memcpy")
set(KORVEL_OPT_FLAGS "-Os -flto")
include(${CMAKE_CURRENT_LIST_DIR}/musl.cmake)
