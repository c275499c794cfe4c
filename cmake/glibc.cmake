# A static glibc build with Debian's cross g++ for KORVEL_TRIPLET, for the unit tests
# under user-mode qemu, where the target's record layout is real, and for the boards'
# helpers; included by cmake/target.cmake when KORVEL_LIBC is glibc.
set(CMAKE_C_COMPILER ${KORVEL_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${KORVEL_TRIPLET}-g++)
# -Wno-psabi: notes on a GCC 7.1 calling-convention change that concerns no one here.
set(CMAKE_CXX_FLAGS_INIT "${KORVEL_ARCH_FLAGS} -Wno-psabi")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--gc-sections")
# The unit tests (Release) test the code that ships: the shipped build's optimization,
# set outright as cmake/musl.cmake sets it. The helpers (MinSizeRel) only need to be small.
set(CMAKE_CXX_FLAGS_RELEASE "${KORVEL_OPT_FLAGS} -DNDEBUG -ffunction-sections -fdata-sections")
set(CMAKE_CXX_FLAGS_MINSIZEREL_INIT "-Os -DNDEBUG -ffunction-sections -fdata-sections")
# The unit tests run on the row's core for them, its oldest one where the glibc runs
# there: an instruction that the core lacks dies at SIGILL.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${CMAKE_SYSTEM_PROCESSOR}-static -cpu ${KORVEL_UNIT_CPU})
set(CMAKE_FIND_ROOT_PATH /usr/${KORVEL_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
