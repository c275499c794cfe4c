# Static little-endian MIPS32r2 on musl (Debian's mipsel), built as the ARMv7
# executable is (cmake/musl.cmake), for routers. The code has no floating point, so it
# runs on cores without an FPU; scripts/test-release finds no FPU instruction in it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR mipsel)
set(KORVEL_TRIPLET mipsel-linux-gnu)
set(KORVEL_MUSL_TRIPLET mipsel-linux-musl)
# An executable's code, not a library's: calls and addresses without the GOT; and
# small copies made in place, which -Os otherwise leaves to memcpy, one call for each
# word of a row's text. -Os and link-time optimization leave it 1.9 KB under 48 KB.
# Stripped bytes and instructions per listed row: -O2 55,564 and 1,991;
# -Os 52,732 and 3,360; -Os -mno-shared -mplt 49,128 and 3,164, with -flto 47,016 and
# 3,222; -mno-memcpy too, 47,240 and 2,421 (49,128 and 2,366 without -flto).
set(KORVEL_ARCH_FLAGS "-march=mips32r2 -mno-shared -mplt -mno-memcpy")
set(KORVEL_OPT_FLAGS "-Os -flto")
include(${CMAKE_CURRENT_LIST_DIR}/musl.cmake)
