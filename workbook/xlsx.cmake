target_sources(parvane_workbook PRIVATE
  byte_source.h
  cell_reference.h cell_reference.cpp
  inflate_stream.h inflate_stream.cpp
  ooxml_escapes.h ooxml_escapes.cpp
  shared_strings.h shared_strings.cpp
  utf8.h
  worksheet_fast_path.h worksheet_fast_path.cpp
  worksheet_read_ahead.h worksheet_read_ahead.cpp
  worksheet_row_builder.h worksheet_row_builder.cpp
  worksheet_scan.h worksheet_scan.cpp
  xlsx_package_parts.h xlsx_package_parts.cpp
  xlsx_reader.h xlsx_reader.cpp
  xml_bytes.h
  xml_scanner.h xml_scanner.cpp
  zip_package.h zip_package.cpp
)
target_link_libraries(parvane_workbook PRIVATE PkgConfig::LIBZIP PkgConfig::ISAL EXPAT::EXPAT Threads::Threads)
