# The shipped executable: static ARMv7-A hard-float EABI on musl. Debian's cross g++
# compiles against musl's C headers under libstdc++'s own; the tool uses only the
# header-only parts of the C++ library, so musl's C driver links it with no C++
# run-time library at all, and anything that would need one fails the link.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(KORVEL_TRIPLET arm-linux-gnueabihf)
set(KORVEL_MUSL_TRIPLET arm-linux-musleabihf)
set(KORVEL_ARCH_FLAGS "-march=armv7-a -mfpu=vfpv3-d16 -mfloat-abi=hard")
# -O2 rather than -Os: a row of the listing costs a sixth fewer instructions for 4 KB.
set(KORVEL_OPT_FLAGS "-O2")
include(${CMAKE_CURRENT_LIST_DIR}/musl.cmake)
