# BIFF reader, writer and table tests
add_parvane_test(xls_records_test SOURCES xls_records_test.cpp LIBS parvane_workbook)
add_parvane_test(xls_writer_test SOURCES xls_writer_test.cpp LIBS parvane_workbook)
add_parvane_test(xls_round_trip_test SOURCES xls_round_trip_test.cpp LIBS parvane_workbook)
add_parvane_test(xls_reader_test SOURCES xls_reader_test.cpp LIBS parvane_workbook)
# OpenWorkbook's detection and Table over a written .xls; links the Office Open XML reader too.
add_parvane_test(workbook_open_test SOURCES workbook_open_test.cpp LIBS parvane_workbook)
