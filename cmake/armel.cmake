# Static ARMv5TE soft-float EABI on musl (Debian's armel), built as the ARMv7
# executable is (cmake/musl.cmake): it runs on every 32-bit ARM core from ARMv5TE on,
# ARMv6 ones included, whose userland may still call itself armhf.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(KORVEL_TRIPLET arm-linux-gnueabi)
set(KORVEL_MUSL_TRIPLET arm-linux-musleabi)
set(KORVEL_ARCH_FLAGS "-march=armv5te -marm")
# ARM code at -Os: the one choice of ARM or Thumb, -O2 or -Os, that stays under 40 KB
# with the fewest instructions per row (`make bench` counts them; doc/building.md says why).
set(KORVEL_OPT_FLAGS "-Os")
include(${CMAKE_CURRENT_LIST_DIR}/musl.cmake)
