# Static aarch64 on musl, built as the ARMv7 executable is (cmake/musl.cmake), for
# boards with a 64-bit ARM userland or cores that run no 32-bit code.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(KORVEL_TRIPLET aarch64-linux-gnu)
set(KORVEL_MUSL_TRIPLET aarch64-linux-musl)
set(KORVEL_ARCH_FLAGS "-march=armv8-a")
set(KORVEL_OPT_FLAGS "-O2")
include(${CMAKE_CURRENT_LIST_DIR}/musl.cmake)
