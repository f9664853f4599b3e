# BIFF reader, writer and table tests
add_parvane_test(xls_records_test SOURCES xls_records_test.cpp LIBS parvane_workbook)
add_parvane_test(xls_writer_test SOURCES xls_writer_test.cpp LIBS parvane_workbook)
add_parvane_test(xls_round_trip_test SOURCES xls_round_trip_test.cpp LIBS parvane_workbook)
