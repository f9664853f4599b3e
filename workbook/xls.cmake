target_sources(parvane_workbook PRIVATE
  xls_reader.h xls_reader.cpp
  xls_writer.h xls_writer.cpp
  biff8_records.h biff8_records.cpp
  compound_file.h compound_file.cpp
  memory_file.h memory_file.cpp
)
target_link_libraries(parvane_workbook PRIVATE PkgConfig::FREEXL PkgConfig::GSF)
