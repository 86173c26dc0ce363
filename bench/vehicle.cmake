# Included by bench/CMakeLists.txt: a truck and trailer under the vehicle simulation on a map-sized terrain.
add_executable(vehicle_bench ${CMAKE_CURRENT_LIST_DIR}/vehicle_bench.cpp)
target_link_libraries(vehicle_bench PRIVATE snowhaul_platform benchmark::benchmark)
