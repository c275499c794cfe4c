# Static 32-bit x86 (Debian's i386), whose baseline is the i686. -O2 with link-time
# optimization keeps it within its size cap, where -O2 alone is over it.
set(KORVEL_ARCH_FLAGS "-march=i686")
set(KORVEL_OPT_FLAGS "-O2 -flto")
include(${CMAKE_CURRENT_LIST_DIR}/target.cmake)
