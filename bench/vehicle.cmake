# Included by bench/CMakeLists.txt: the vehicle simulation's cost on a map-sized terrain and
# per catalogue vehicle in the test-drive yard, beside the physics library's own ray-cast
# vehicle (the one place outside platform/physics that names the library: it is the yardstick).
add_executable(vehicle_bench ${CMAKE_CURRENT_LIST_DIR}/vehicle_bench.cpp)
target_include_directories(vehicle_bench PRIVATE ${BULLET_INCLUDE_DIRS})
target_link_libraries(vehicle_bench PRIVATE snowhaul_game snowhaul_platform benchmark::benchmark ${BULLET_LIBRARIES})

# What each catalogue vehicle does: the driving table.
add_executable(drive_table ${CMAKE_CURRENT_LIST_DIR}/drive_table.cpp)
target_link_libraries(drive_table PRIVATE snowhaul_game snowhaul_platform)
