# SPDX-License-Identifier: MIT
# scripts/install run on this build, as a user of a temporary home of their own.
add_test(NAME install_registers_and_uninstalls
  COMMAND ${PARVANE_SYSTEM_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/install_test.py
    --script ${PROJECT_SOURCE_DIR}/scripts/install --build ${PROJECT_BINARY_DIR})
set_tests_properties(install_registers_and_uninstalls PROPERTIES TIMEOUT 600)

# The end-to-end test on a program's folder installed by scripts/install, started by the command
# its menu entry names.
add_test(NAME end_to_end_installed
  COMMAND ${PARVANE_SYSTEM_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/end_to_end.py
    --install-script ${PROJECT_SOURCE_DIR}/scripts/install --build ${PROJECT_BINARY_DIR})
set_tests_properties(end_to_end_installed PROPERTIES TIMEOUT 600
  ENVIRONMENT "PARVANE_TEST_OUTPUT=${PROJECT_BINARY_DIR}/test-artifacts")
