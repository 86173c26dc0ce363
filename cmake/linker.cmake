# Links with mold, else lld, when the compiler can use it: linking the test programs against
# the big sanitized static libraries took GNU ld 2-3 times as long. SNOWHAUL_LINKER=default keeps
# the compiler's own.
include(CheckLinkerFlag)
set(SNOWHAUL_LINKER "auto" CACHE STRING "Linker: auto (mold, else lld), mold, lld or default")
set_property(CACHE SNOWHAUL_LINKER PROPERTY STRINGS auto mold lld default)

set(candidates)
if(SNOWHAUL_LINKER STREQUAL "auto")
  set(candidates mold lld)
elseif(NOT SNOWHAUL_LINKER STREQUAL "default")
  set(candidates ${SNOWHAUL_LINKER})
endif()
foreach(ld ${candidates})
  check_linker_flag(CXX "-fuse-ld=${ld}" SNOWHAUL_HAS_LINKER_${ld})
  if(SNOWHAUL_HAS_LINKER_${ld})
    add_link_options(-fuse-ld=${ld})
    message(STATUS "Linking with ${ld}")
    break()
  elseif(NOT SNOWHAUL_LINKER STREQUAL "auto")
    message(FATAL_ERROR "SNOWHAUL_LINKER=${ld}, but the compiler cannot link with it")
  endif()
endforeach()
