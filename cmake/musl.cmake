# A static musl build with Debian's cross g++ for KORVEL_TRIPLET and musl-dev for
# KORVEL_MUSL_TRIPLET, included by cmake/target.cmake; KORVEL_MUSL_ROOT is where that
# musl lies when it is not installed.
set(CMAKE_CXX_COMPILER ${KORVEL_TRIPLET}-g++)

# libstdc++'s header directories as the compiler searches them, then gcc's own, then
# musl's instead of glibc's.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -xc++ -E -v /dev/null
  OUTPUT_QUIET ERROR_VARIABLE search RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not run")
endif()
string(REGEX MATCHALL "\n [^\n]*/c\\+\\+/[^\n]*" cxx_dirs "${search}")
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=include
  OUTPUT_VARIABLE gcc_dir OUTPUT_STRIP_TRAILING_WHITESPACE)
set(include_flags "-nostdinc")
foreach(dir IN LISTS cxx_dirs)
  string(STRIP "${dir}" dir)
  string(APPEND include_flags " -isystem ${dir}")
endforeach()
string(APPEND include_flags " -isystem ${gcc_dir} -isystem '${KORVEL_MUSL_ROOT}/usr/include/${KORVEL_MUSL_TRIPLET}'")

# libstdc++'s configuration asks glibc's version and names glibc's locale type.
set(musl_shims "'-D__GLIBC_PREREQ(a,b)=0' -D__locale_t=locale_t")
# The executable is static and loaded at its link address: code made for a position of
# its choosing (Debian's compilers default to it) reaches its data through a table.
set(CMAKE_CXX_FLAGS_INIT "${KORVEL_ARCH_FLAGS} ${include_flags} ${musl_shims} -fno-exceptions -fno-rtti -fno-threadsafe-statics -fno-pie -Wno-psabi")
# KORVEL_OPT_FLAGS is each toolchain file's choice of optimization. Set outright, not
# as the _INIT value, onto which CMake appends its own -O3 for the compiler.
set(CMAKE_CXX_FLAGS_RELEASE "${KORVEL_OPT_FLAGS} -DNDEBUG -ffunction-sections -fdata-sections")
set(CMAKE_CXX_LINK_EXECUTABLE
  "${KORVEL_MUSL_TRIPLET}-gcc <FLAGS> <CMAKE_CXX_LINK_FLAGS> <LINK_FLAGS> <OBJECTS> -o <TARGET> <LINK_LIBRARIES>")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -no-pie -Wl,--gc-sections")
# ARM segments at 64 KiB, so that arm64 kernels with 16K or 64K pages load them, the
# 32-bit ones through compat too, as PowerPC's are for its kernels of 64K pages; musl
# applies no RELRO to a static executable, so the padding for its page goes. The data
# follows the code in the file with no padding to a page of its own: the kernel maps
# the page that they share twice.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(arm|aarch64|ppc64le)$")
  string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT
    " -Wl,-z,max-page-size=0x10000 -Wl,-z,common-page-size=64 -Wl,-z,norelro")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${CMAKE_SYSTEM_PROCESSOR}-static)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
