# SPDX-License-Identifier: MIT
add_library(parvane_report_histories STATIC report_histories.h report_histories.cpp)
target_link_libraries(parvane_report_histories PUBLIC parvane_data PRIVATE parvane_flags)

add_parvane_test(report_workbook_test SOURCES report_workbook_test.cpp LIBS parvane_report parvane_report_histories)

add_executable(write_sample_reports write_sample_reports.cpp)
target_link_libraries(write_sample_reports PRIVATE parvane_report parvane_report_histories parvane_flags)
add_test(NAME report_read_by_xlrd
         COMMAND ${PARVANE_SYSTEM_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/check_reports_with_xlrd.py $<TARGET_FILE:write_sample_reports>)
