# The spreadsheet writer over libxlsxwriter, with the query exports built on it.
add_library(norva_xlsx STATIC
  ${CMAKE_CURRENT_LIST_DIR}/XlsxWriter.cpp ${CMAKE_CURRENT_LIST_DIR}/XlsxWriter.h
)
target_include_directories(norva_xlsx PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(norva_xlsx PUBLIC norva_db Qt6::Core PRIVATE PkgConfig::XLSXWRITER)
