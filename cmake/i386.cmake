# Static 32-bit x86 on musl (Debian's i386), built as the ARMv7 executable is
# (cmake/musl.cmake). Debian's i386 baseline is the i686. -O2 with link-time
# optimization keeps it under its 48 KB limit, where -O2 alone is over it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(KORVEL_TRIPLET i686-linux-gnu)
set(KORVEL_MUSL_TRIPLET i386-linux-musl)
set(KORVEL_ARCH_FLAGS "-march=i686")
set(KORVEL_OPT_FLAGS "-O2 -flto")
include(${CMAKE_CURRENT_LIST_DIR}/musl.cmake)
