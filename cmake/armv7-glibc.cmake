# ARMv7-A hard-float EABI on glibc, for the unit tests (cmake/glibc.cmake).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(KORVEL_TRIPLET arm-linux-gnueabihf)
set(KORVEL_ARCH_FLAGS "-march=armv7-a -mfpu=vfpv3-d16 -mfloat-abi=hard")
include(${CMAKE_CURRENT_LIST_DIR}/glibc.cmake)
