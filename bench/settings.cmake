# Included by bench/CMakeLists.txt: the settings screen's apply cost per control, on a map.
add_executable(settings_bench ${CMAKE_CURRENT_LIST_DIR}/settings_bench.cpp)
target_link_libraries(settings_bench PRIVATE snowhaul_game benchmark::benchmark)
