# x86_64 on glibc, for the board helpers of the x86_64 board (cmake/glibc.cmake).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(KORVEL_TRIPLET x86_64-linux-gnu)
set(KORVEL_ARCH_FLAGS "")
include(${CMAKE_CURRENT_LIST_DIR}/glibc.cmake)
