# Static big-endian MIPS32r2, for routers, with the flags of the mipsel executable and
# for the same reasons (cmake/mipsel.cmake).
set(KORVEL_ARCH_FLAGS "-march=mips32r2 -mno-shared -mplt -mno-memcpy")
set(KORVEL_OPT_FLAGS "-Os -flto")
include(${CMAKE_CURRENT_LIST_DIR}/target.cmake)
