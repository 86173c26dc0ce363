# Included by bench/CMakeLists.txt: the window's frame on a map, its trees drawn instanced or one by one.
add_executable(render_bench ${CMAKE_CURRENT_LIST_DIR}/render_bench.cpp)
target_link_libraries(render_bench PRIVATE snowhaul_game snowhaul_window benchmark::benchmark)
