# Included by bench/CMakeLists.txt: the program's start-up on the real content.
add_executable(startup_bench ${CMAKE_CURRENT_LIST_DIR}/startup_bench.cpp)
target_link_libraries(startup_bench PRIVATE snowhaul_game benchmark::benchmark)
