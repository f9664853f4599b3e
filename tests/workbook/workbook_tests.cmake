# SPDX-License-Identifier: MIT
add_parvane_test(number_format_test SOURCES number_format_test.cpp LIBS parvane_workbook)
add_parvane_test(decimal_text_test SOURCES decimal_text_test.cpp LIBS parvane_workbook)
add_parvane_test(atomic_file_test SOURCES atomic_file_test.cpp LIBS parvane_workbook)
