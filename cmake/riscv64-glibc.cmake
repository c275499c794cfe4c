# riscv64 on glibc, for the unit tests (cmake/glibc.cmake).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(KORVEL_TRIPLET riscv64-linux-gnu)
set(KORVEL_ARCH_FLAGS "")
include(${CMAKE_CURRENT_LIST_DIR}/glibc.cmake)
