# What the machine reports and the local wall clock: small, no third-party libraries.
add_library(snowhaul_device STATIC
  ${CMAKE_CURRENT_LIST_DIR}/device_info.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wall_clock.cpp
)
target_include_directories(snowhaul_device PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
