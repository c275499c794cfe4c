# Static x86-64; the host's build stays on glibc for the tests.
set(KORVEL_ARCH_FLAGS "-march=x86-64")
set(KORVEL_OPT_FLAGS "-O2")
include(${CMAKE_CURRENT_LIST_DIR}/target.cmake)
