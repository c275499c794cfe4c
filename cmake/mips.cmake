# Static big-endian MIPS32r2 on musl, built as the mipsel executable is
# (cmake/mipsel.cmake), for routers, with the musl that scripts/musl-mips builds from
# Debian's source into build/musl-mips.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR mips)
set(KORVEL_TRIPLET mips-linux-gnu)
set(KORVEL_MUSL_TRIPLET mips-linux-musl)
get_filename_component(KORVEL_MUSL_ROOT ${CMAKE_CURRENT_LIST_DIR}/../build/musl-mips ABSOLUTE)
set(KORVEL_ARCH_FLAGS "-march=mips32r2 -mno-shared -mplt -mno-memcpy")
set(KORVEL_OPT_FLAGS "-Os -flto")
include(${CMAKE_CURRENT_LIST_DIR}/musl.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/musl-link.cmake)
