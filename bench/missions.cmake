# Included by bench/CMakeLists.txt: the autopilot on the real maps. The every-list table (each
# list to its end, the table of missions finished) and the cost of a map driven by it.
add_executable(missions_table ${CMAKE_CURRENT_LIST_DIR}/missions_table.cpp ${CMAKE_CURRENT_LIST_DIR}/missions_play.h)
target_link_libraries(missions_table PRIVATE snowhaul_game snowhaul_platform)
add_executable(missions_bench ${CMAKE_CURRENT_LIST_DIR}/missions_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/missions_play.h)
target_link_libraries(missions_bench PRIVATE snowhaul_game snowhaul_platform)
