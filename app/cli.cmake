# The command line and the input script of the snowhaul program: parsing only, so the
# runner and the tests share it.
add_library(snowhaul_cli STATIC
  ${CMAKE_CURRENT_LIST_DIR}/cli_args.cpp
  ${CMAKE_CURRENT_LIST_DIR}/script.cpp
)
target_include_directories(snowhaul_cli PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
# --device values are checked with the same rules the engine applies them with.
target_link_libraries(snowhaul_cli PUBLIC snowhaul_device)
