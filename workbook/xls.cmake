target_sources(parvane_workbook PRIVATE
  xls_reader.h
  xls_writer.h
)
target_link_libraries(parvane_workbook PRIVATE PkgConfig::FREEXL PkgConfig::GSF)
