# Included by bench/CMakeLists.txt: a frame of the recovery truck's winch pulling it out of a snow
# hole, seven wheels painting tracks and the HUD open.
add_executable(winch_bench ${CMAKE_CURRENT_LIST_DIR}/winch_bench.cpp)
target_link_libraries(winch_bench PRIVATE snowhaul_game snowhaul_platform)
# The window's frame in the recovery truck's cab, its tracks in the hole's snow, the HUD open.
add_executable(cab_window_bench ${CMAKE_CURRENT_LIST_DIR}/cab_window_bench.cpp)
target_link_libraries(cab_window_bench PRIVATE snowhaul_game snowhaul_window)
