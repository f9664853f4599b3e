# scripts/install run on this build, as a user of a temporary home of their own.
add_test(NAME install_registers_and_uninstalls
  COMMAND ${PARVANE_SYSTEM_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/install_test.py
    --script ${PROJECT_SOURCE_DIR}/scripts/install --build ${PROJECT_BINARY_DIR})
set_tests_properties(install_registers_and_uninstalls PROPERTIES TIMEOUT 600)
