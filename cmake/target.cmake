# The row of the targets' table (e2e/boards/targets.sh) named by the toolchain file
# that includes this one, cmake/NAME.cmake, which sets its machine's flags: a static
# build on musl, or with KORVEL_LIBC=glibc the one on glibc for the unit tests and the
# boards' helpers. The try_compile projects of CMake's checks read the toolchain file
# anew, and are told the choice too.
get_filename_component(korvel_target ${CMAKE_PARENT_LIST_FILE} NAME_WE)
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../e2e/boards/targets.sh korvel_row REGEX "^${korvel_target} +\\|")
if(NOT korvel_row)
  message(FATAL_ERROR "e2e/boards/targets.sh has no row of ${korvel_target}")
endif()
string(REGEX REPLACE " *\\| *" ";" korvel_row "${korvel_row}")
# Its fields by the names in the table's first line, so that a column added moves none.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../e2e/boards/targets.sh korvel_fields REGEX "^name +\\|")
string(REGEX REPLACE " *\\| *" ";" korvel_fields "${korvel_fields}")
foreach(korvel_pair triple:KORVEL_TRIPLET musl:korvel_musl musl_triple:KORVEL_MUSL_TRIPLET
        cpu:CMAKE_SYSTEM_PROCESSOR oldest:korvel_oldest unit_cpu:KORVEL_UNIT_CPU)
  string(REPLACE ":" ";" korvel_pair ${korvel_pair})
  list(GET korvel_pair 0 korvel_field)
  list(GET korvel_pair 1 korvel_variable)
  list(FIND korvel_fields ${korvel_field} korvel_at)
  list(GET korvel_row ${korvel_at} ${korvel_variable})
endforeach()
if(KORVEL_UNIT_CPU STREQUAL -)
  set(KORVEL_UNIT_CPU ${korvel_oldest})
endif()
set(CMAKE_SYSTEM_NAME Linux)

set(KORVEL_LIBC musl CACHE STRING "The C library: musl, static and shipped; glibc, for the tests")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KORVEL_LIBC)
if(KORVEL_LIBC STREQUAL glibc)
  include(${CMAKE_CURRENT_LIST_DIR}/glibc.cmake)
  return()
endif()
# A musl that is not Debian's package of this release is unpacked or built into build/.
if(NOT korvel_musl STREQUAL debian)
  get_filename_component(KORVEL_MUSL_ROOT ${CMAKE_CURRENT_LIST_DIR}/../build/musl-${korvel_target} ABSOLUTE)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/musl.cmake)
if(KORVEL_MUSL_ROOT)
  include(${CMAKE_CURRENT_LIST_DIR}/musl-link.cmake)
endif()
