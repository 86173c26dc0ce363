# Included by bench/CMakeLists.txt: one track stamp on a snow height map, under the brush only
# against the whole-texture pass.
add_executable(snow_bench ${CMAKE_CURRENT_LIST_DIR}/snow_bench.cpp)
target_link_libraries(snow_bench PRIVATE snowhaul_weather benchmark::benchmark)
