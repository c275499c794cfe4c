# The shipped executable: static ARMv7-A hard-float EABI. Debian's cross g++ compiles
# against musl's C headers under libstdc++'s own; the tool uses only the header-only
# parts of the C++ library, so musl's C driver links it with no C++ run-time library at
# all, and anything that would need one fails the link (cmake/musl.cmake).
set(KORVEL_ARCH_FLAGS "-march=armv7-a -mfpu=vfpv3-d16 -mfloat-abi=hard")
# -O2 rather than -Os: a row of the listing costs a sixth fewer instructions for 4 KB.
set(KORVEL_OPT_FLAGS "-O2")
include(${CMAKE_CURRENT_LIST_DIR}/target.cmake)
