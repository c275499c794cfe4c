# The link of a static executable with a musl that is not installed but lies under
# KORVEL_MUSL_ROOT: musl's C driver names its files by their installed paths, so the
# link is spelled out as its specs file spells it: no default start files or
# libraries, musl's around ours. The quotes keep a folder name with spaces one word.
set(musl_lib ${KORVEL_MUSL_ROOT}/usr/lib/${KORVEL_MUSL_TRIPLET})
foreach(file crtbeginS.o crtendS.o libgcc.a)
  execute_process(COMMAND ${KORVEL_TRIPLET}-gcc -print-file-name=${file}
    OUTPUT_VARIABLE gcc_${file} OUTPUT_STRIP_TRAILING_WHITESPACE)
endforeach()
set(CMAKE_CXX_LINK_EXECUTABLE
  "${KORVEL_TRIPLET}-gcc -nostdlib <FLAGS> <CMAKE_CXX_LINK_FLAGS> <LINK_FLAGS> \
'${musl_lib}/Scrt1.o' '${musl_lib}/crti.o' ${gcc_crtbeginS.o} <OBJECTS> -o <TARGET> \
<LINK_LIBRARIES> '${musl_lib}/libc.a' ${gcc_libgcc.a} ${gcc_crtendS.o} '${musl_lib}/crtn.o'")
