# Static little-endian MIPS64r2 with the n64 ABI (Debian's mips64el), for Loongson 3 and
# Octeon machines; small copies made in place, as on mipsel (cmake/mipsel.cmake).
set(KORVEL_ARCH_FLAGS "-march=mips64r2 -mabi=64 -mno-memcpy")
set(KORVEL_OPT_FLAGS "-Os -flto")
include(${CMAKE_CURRENT_LIST_DIR}/target.cmake)
