target_sources(parvane_workbook PRIVATE
  xlsx_reader.h
)
target_link_libraries(parvane_workbook PRIVATE PkgConfig::LIBZIP PkgConfig::ISAL EXPAT::EXPAT Threads::Threads)
