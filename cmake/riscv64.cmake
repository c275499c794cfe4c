# Static riscv64, RV64GC with the double-float ABI, as Debian's riscv64 port.
set(KORVEL_ARCH_FLAGS "-march=rv64gc -mabi=lp64d")
set(KORVEL_OPT_FLAGS "-O2")
include(${CMAKE_CURRENT_LIST_DIR}/target.cmake)
