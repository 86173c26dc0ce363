# Included by bench/CMakeLists.txt: per-step cost of a truck and trailer on a map-sized terrain.
add_executable(physics_bench ${CMAKE_CURRENT_LIST_DIR}/physics_bench.cpp)
target_link_libraries(physics_bench PRIVATE snowhaul_physics snowhaul_platform benchmark::benchmark)
