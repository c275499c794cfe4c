# Static s390x, at the baseline of Debian's own compiler (z196, arch9).
set(KORVEL_ARCH_FLAGS "-march=z196")
set(KORVEL_OPT_FLAGS "-O2")
include(${CMAKE_CURRENT_LIST_DIR}/target.cmake)
