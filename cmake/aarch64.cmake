# Static aarch64, for boards with a 64-bit ARM userland or cores that run no 32-bit code.
set(KORVEL_ARCH_FLAGS "-march=armv8-a")
set(KORVEL_OPT_FLAGS "-O2")
include(${CMAKE_CURRENT_LIST_DIR}/target.cmake)
