target_sources(parvane_workbook PRIVATE
  xls_reader.h xls_reader.cpp
  xls_writer.h xls_writer.cpp
  biff8_records.h biff8_records.cpp
  biff_bof.h biff_bof.cpp
  biff_cells.h biff_cells.cpp
  biff_globals.h biff_globals.cpp
  biff_record_ids.h biff_record_ids.cpp
  biff_record_stream.h biff_record_stream.cpp
  biff_sheet_cells.h biff_sheet_cells.cpp
  biff_sst.h biff_sst.cpp
  biff_text.h biff_text.cpp
  code_page_decoder.h code_page_decoder.cpp
  compound_file.h compound_file.cpp
)
target_link_libraries(parvane_workbook PRIVATE PkgConfig::GSF)
