# The environment every test runs in, the same on every machine with the package
# lists installed, whatever else the machine has and whatever the user's session
# sets: ctest reads the script that this writes (test_environment.ctest in the
# build tree, a TEST_INCLUDE_FILES of the top folder) before any test of the
# build, its discovery included, and the tests and the programs they start
# inherit what it sets. A test's own ENVIRONMENT still comes on top of it.
# (A test program run by hand, outside ctest, gets the caller's environment.)
set(SUITE_TEST_FONTCONFIG "${PROJECT_SOURCE_DIR}/platform/testing/fonts.conf")
set(SUITE_TEST_HOME "${CMAKE_BINARY_DIR}/test-home")
configure_file("${CMAKE_CURRENT_LIST_DIR}/test_environment.ctest.in" "${CMAKE_BINARY_DIR}/test_environment.ctest" @ONLY)
set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY TEST_INCLUDE_FILES
             "${CMAKE_BINARY_DIR}/test_environment.ctest")
