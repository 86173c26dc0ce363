# Included by bench/CMakeLists.txt: the rope's step cost, and the engine's two other ways of
# making a rope measured against ours (so this one links the engine's soft bodies itself).
add_executable(rope_bench ${CMAKE_CURRENT_LIST_DIR}/rope_bench.cpp)
target_include_directories(rope_bench SYSTEM PRIVATE ${BULLET_INCLUDE_DIRS})
target_link_libraries(rope_bench PRIVATE snowhaul_physics benchmark::benchmark ${BULLET_LIBRARIES})
