# Static little-endian MIPS32r2 (Debian's mipsel), for routers. The code has no floating
# point, so it runs on cores without an FPU; scripts/test-release finds no FPU
# instruction in it.
# An executable's code, not a library's: calls and addresses without the GOT; and
# small copies made in place, which -Os otherwise leaves to memcpy, one call for each
# word of a row's text. -Os with link-time optimization is the smallest of the
# choices; -O2 is some 8 KB larger.
set(KORVEL_ARCH_FLAGS "-march=mips32r2 -mno-shared -mplt -mno-memcpy")
set(KORVEL_OPT_FLAGS "-Os -flto")
include(${CMAKE_CURRENT_LIST_DIR}/target.cmake)
