# Tests of the command line, the input script and the device report.
add_executable(cli_tests
  ${CMAKE_CURRENT_LIST_DIR}/cli_args_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/script_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../platform/device_info_test.cpp
)
target_link_libraries(cli_tests PRIVATE snowhaul_cli snowhaul_device GTest::gtest_main)
gtest_discover_tests(cli_tests)
