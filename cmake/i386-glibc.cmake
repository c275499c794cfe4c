# 32-bit x86 (i686) on glibc, for the unit tests and the board helpers (cmake/glibc.cmake).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(KORVEL_TRIPLET i686-linux-gnu)
set(KORVEL_ARCH_FLAGS "-march=i686")
include(${CMAKE_CURRENT_LIST_DIR}/glibc.cmake)
