# The standard library headers nearly every source includes (most of them through
# platform/component_type.h), compiled once and reused by every library and program: they are
# most of a small component's compile time. Tests also get GoogleTest's header.
option(SNOWHAUL_PCH "Precompile the common standard library headers" ON)

set(SNOWHAUL_PCH_HEADERS
  <algorithm> <array> <charconv> <cmath> <coroutine> <cstdint> <functional> <map> <memory>
  <optional> <set> <stdexcept> <string> <string_view> <typeindex> <unordered_map> <utility>
  <vector>)

# Gives every library and program under `dir` one of the two precompiled header sets. Targets
# compiled as position-independent code (the front end module and its objects) keep their own
# flags and go without.
function(snowhaul_use_precompiled_headers dir)
  if(NOT SNOWHAUL_PCH)
    return()
  endif()
  if(NOT TARGET snowhaul_pch)
    add_library(snowhaul_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
    target_precompile_headers(snowhaul_pch PRIVATE ${SNOWHAUL_PCH_HEADERS})
    if(TARGET GTest::gtest)
      add_library(snowhaul_test_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
      target_link_libraries(snowhaul_test_pch PRIVATE GTest::gtest)
      target_precompile_headers(snowhaul_test_pch PRIVATE ${SNOWHAUL_PCH_HEADERS} <gtest/gtest.h>)
    endif()
  endif()
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    get_target_property(pic ${t} POSITION_INDEPENDENT_CODE)
    if(t MATCHES "^snowhaul(_test)?_pch$" OR pic OR NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(libs ${t} LINK_LIBRARIES)
    if(TARGET snowhaul_test_pch AND "GTest::gtest_main" IN_LIST libs)
      target_precompile_headers(${t} REUSE_FROM snowhaul_test_pch)
    else()
      target_precompile_headers(${t} REUSE_FROM snowhaul_pch)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    snowhaul_use_precompiled_headers(${sub})
  endforeach()
endfunction()
