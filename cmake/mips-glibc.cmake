# Big-endian MIPS32r2 on glibc, for the unit tests (cmake/glibc.cmake).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR mips)
set(KORVEL_TRIPLET mips-linux-gnu)
set(KORVEL_ARCH_FLAGS "-march=mips32r2")
include(${CMAKE_CURRENT_LIST_DIR}/glibc.cmake)
