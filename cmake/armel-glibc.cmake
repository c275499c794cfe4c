# ARMv5TE soft-float EABI on glibc (Debian's armel), for the board helpers of the
# armv6 board (cmake/glibc.cmake).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(KORVEL_TRIPLET arm-linux-gnueabi)
set(KORVEL_ARCH_FLAGS "-march=armv5te -marm")
include(${CMAKE_CURRENT_LIST_DIR}/glibc.cmake)
