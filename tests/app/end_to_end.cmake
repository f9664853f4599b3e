# SPDX-License-Identifier: MIT
# The program and its staging tools as a user meets them, run with the system python, whose xlrd
# reads the workbooks independently of the program.
set(parvane_tool_arguments
  --make-salaries $<TARGET_FILE:make_sample_salaries>
  --make-cpi $<TARGET_FILE:make_sample_cpi>
  --make-icon $<TARGET_FILE:make_icon>
)

add_test(NAME end_to_end_samples
  COMMAND ${PARVANE_SYSTEM_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/end_to_end_samples.py ${parvane_tool_arguments})
set_tests_properties(end_to_end_samples PROPERTIES TIMEOUT 300)

# Starts its own Xvfb (through -displayfd, so parallel runs never share a display).
add_test(NAME end_to_end_search_report_chart
  COMMAND ${PARVANE_SYSTEM_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/end_to_end.py
    --program $<TARGET_FILE:Parvane> ${parvane_tool_arguments})
set_tests_properties(end_to_end_search_report_chart PROPERTIES TIMEOUT 300
  ENVIRONMENT "PARVANE_TEST_OUTPUT=${PROJECT_BINARY_DIR}/test-artifacts")

# Under a window manager (openbox), on two desktop screens and on a laptop's.
foreach(screen 1600x1200 1920x1080 1366x768)
  add_test(NAME end_to_end_window_manager_${screen}
    COMMAND ${PARVANE_SYSTEM_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/end_to_end_window_manager.py
      --program $<TARGET_FILE:Parvane> ${parvane_tool_arguments} --screen ${screen})
  set_tests_properties(end_to_end_window_manager_${screen} PROPERTIES TIMEOUT 300
    ENVIRONMENT "PARVANE_TEST_OUTPUT=${PROJECT_BINARY_DIR}/test-artifacts")
endforeach()
