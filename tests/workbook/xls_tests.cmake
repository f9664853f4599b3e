# SPDX-License-Identifier: MIT
# BIFF reader, writer and table tests
add_parvane_test(xls_records_test SOURCES xls_records_test.cpp LIBS parvane_workbook)
add_parvane_test(xls_writer_test SOURCES xls_writer_test.cpp LIBS parvane_workbook)
add_parvane_test(xls_round_trip_test SOURCES xls_round_trip_test.cpp LIBS parvane_workbook)
# Workbook streams built record by record for the reader's tests.
add_library(parvane_biff_test_stream STATIC biff_test_stream.h biff_test_stream.cpp)
target_include_directories(parvane_biff_test_stream PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(parvane_biff_test_stream PUBLIC parvane_workbook PRIVATE parvane_flags)
add_parvane_test(xls_reader_test SOURCES xls_reader_test.cpp LIBS parvane_workbook)
add_parvane_test(xls_records_read_test SOURCES xls_records_read_test.cpp LIBS parvane_biff_test_stream parvane_workbook)
# OpenWorkbook's detection and Table over a written .xls; links the Office Open XML reader too.
add_parvane_test(workbook_open_test SOURCES workbook_open_test.cpp LIBS parvane_workbook)

# The whole file read by an independent reader: xlrd of the system python.
add_executable(xls_write_for_xlrd_test xls_write_for_xlrd_test.cpp)
target_link_libraries(xls_write_for_xlrd_test PRIVATE parvane_workbook parvane_flags)
if(PARVANE_SYSTEM_PYTHON)
  set(xls_xlrd_dir ${PROJECT_BINARY_DIR}/test-artifacts/xls-xlrd)
  add_test(NAME xls_write_workbook_for_xlrd
    COMMAND xls_write_for_xlrd_test ${xls_xlrd_dir}/written.xls ${xls_xlrd_dir}/written.json)
  set_tests_properties(xls_write_workbook_for_xlrd PROPERTIES FIXTURES_SETUP xls_xlrd_workbook)
  add_test(NAME xls_xlrd_reads_written_workbook
    COMMAND ${PARVANE_SYSTEM_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/check_xls_with_xlrd.py
      ${xls_xlrd_dir}/written.xls ${xls_xlrd_dir}/written.json)
  set_tests_properties(xls_xlrd_reads_written_workbook PROPERTIES FIXTURES_REQUIRED xls_xlrd_workbook)
endif()

# The same cells as xlrd reads, over every .xls fixture and every .xls seed and finding of the
# fuzz corpus.
add_executable(xls_dump_cells xls_dump_cells.cpp)
target_link_libraries(xls_dump_cells PRIVATE parvane_workbook parvane_flags)
if(PARVANE_SYSTEM_PYTHON)
  add_test(NAME xls_reader_matches_xlrd
    COMMAND ${PARVANE_SYSTEM_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/compare_xls_with_xlrd.py $<TARGET_FILE:xls_dump_cells>
      ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/xls ${PROJECT_SOURCE_DIR}/fuzz/corpus/xls)
endif()
