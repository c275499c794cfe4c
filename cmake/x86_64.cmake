# Static x86-64 on musl, built as the ARMv7 executable is (cmake/musl.cmake); the
# host's build stays on glibc for the tests.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(KORVEL_TRIPLET x86_64-linux-gnu)
set(KORVEL_MUSL_TRIPLET x86_64-linux-musl)
set(KORVEL_ARCH_FLAGS "-march=x86-64")
set(KORVEL_OPT_FLAGS "-O2")
include(${CMAKE_CURRENT_LIST_DIR}/musl.cmake)
