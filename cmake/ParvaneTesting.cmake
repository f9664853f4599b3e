# SPDX-License-Identifier: MIT
include(GoogleTest)

# add_parvane_test(name SOURCES a.cpp b.cpp LIBS lib...)
# One GoogleTest executable, registered with ctest test by test.
function(add_parvane_test name)
  cmake_parse_arguments(arg "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBS} GTest::gtest GTest::gtest_main parvane_flags parvane_test_support)
  # Cases are named by the tables; their values printed as bytes would only bury the names.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PARVANE_TEST_OUTPUT=${PROJECT_BINARY_DIR}/test-artifacts")
endfunction()

# add_parvane_qtest(name SOURCES a.cpp LIBS lib... [ARGS arg...])
# One Qt Test executable on the offscreen platform, run with ARGS (such as a -platform option).
function(add_parvane_qtest name)
  cmake_parse_arguments(arg "" "" "SOURCES;LIBS;ARGS" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBS} Qt6::Test parvane_flags parvane_test_support)
  add_test(NAME ${name} COMMAND ${name} ${arg_ARGS})
  set_tests_properties(${name} PROPERTIES TIMEOUT 300
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PARVANE_TEST_OUTPUT=${PROJECT_BINARY_DIR}/test-artifacts")
endfunction()
