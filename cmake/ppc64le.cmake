# Static little-endian 64-bit PowerPC (Debian's ppc64el), whose baseline is POWER8.
set(KORVEL_ARCH_FLAGS "-mcpu=power8")
# -O2 with link-time optimization keeps it within its size cap, where -O2 alone is over it.
set(KORVEL_OPT_FLAGS "-O2 -flto")
include(${CMAKE_CURRENT_LIST_DIR}/target.cmake)
