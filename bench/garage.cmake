# Included by bench/CMakeLists.txt: the garage's frame and map table on the game's garage scene.
add_executable(garage_bench ${CMAKE_CURRENT_LIST_DIR}/garage_bench.cpp)
target_link_libraries(garage_bench PRIVATE snowhaul_game benchmark::benchmark)
