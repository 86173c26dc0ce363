# Included by bench/CMakeLists.txt: a frame of the recovery truck's winch pulling it out of a snow
# hole, seven wheels painting tracks and the HUD open.
add_executable(winch_bench ${CMAKE_CURRENT_LIST_DIR}/winch_bench.cpp)
target_link_libraries(winch_bench PRIVATE snowhaul_game snowhaul_platform)
