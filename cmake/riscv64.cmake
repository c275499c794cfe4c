# Static riscv64 on musl, built as the ARMv7 executable is (cmake/musl.cmake), with
# trixie's musl unpacked into build/musl-riscv64 by scripts/musl-riscv64.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(KORVEL_TRIPLET riscv64-linux-gnu)
set(KORVEL_MUSL_TRIPLET riscv64-linux-musl)
get_filename_component(KORVEL_MUSL_ROOT ${CMAKE_CURRENT_LIST_DIR}/../build/musl-riscv64 ABSOLUTE)
set(KORVEL_ARCH_FLAGS "-march=rv64gc -mabi=lp64d")
set(KORVEL_OPT_FLAGS "-O2")
include(${CMAKE_CURRENT_LIST_DIR}/musl.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/musl-link.cmake)
