# Tests of the command line, the input script and the device report.
add_executable(cli_tests
  ${CMAKE_CURRENT_LIST_DIR}/cli_args_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/script_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/script_run_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../platform/device_info_test.cpp
)
target_link_libraries(cli_tests PRIVATE snowhaul_game GTest::gtest_main)
gtest_discover_tests(cli_tests)

# The program end to end: headless play reports its scenes and maps no window, GL or audio
# library; shot takes run's options.
add_test(NAME e2e.play_headless_prints_every_scene
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/play_headless_check.sh $<TARGET_FILE:snowhaul> check-maps)
add_test(NAME e2e.shot_takes_run_options COMMAND ${CMAKE_CURRENT_LIST_DIR}/shot_run_options_check.sh $<TARGET_FILE:snowhaul>)
set_tests_properties(e2e.shot_takes_run_options PROPERTIES SKIP_RETURN_CODE 77)
