# Static ARMv5TE soft-float EABI (Debian's armel): it runs on every 32-bit ARM core
# from ARMv5TE on, ARMv6 ones included, whose userland may still call itself armhf.
set(KORVEL_ARCH_FLAGS "-march=armv5te -marm")
# ARM code at -Os: the one choice of ARM or Thumb, -O2 or -Os, that stays within its cap
# with the fewest instructions per row (`make bench` counts them; doc/building.md says why).
set(KORVEL_OPT_FLAGS "-Os")
include(${CMAKE_CURRENT_LIST_DIR}/target.cmake)
