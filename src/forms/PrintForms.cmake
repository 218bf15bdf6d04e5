# The report window base, the preview window and the export window, with the compiled
# translation catalogues of the report window base (":/i18n/norva_<code>.qm").
add_library(norva_printforms STATIC
  ${CMAKE_CURRENT_LIST_DIR}/C_Print_Form5.cpp ${CMAKE_CURRENT_LIST_DIR}/C_Print_Form5.h
  ${CMAKE_CURRENT_LIST_DIR}/C_Print_Form5.ui
  ${CMAKE_CURRENT_LIST_DIR}/U_Preview.cpp ${CMAKE_CURRENT_LIST_DIR}/U_Preview.h ${CMAKE_CURRENT_LIST_DIR}/U_Preview.ui
  ${CMAKE_CURRENT_LIST_DIR}/U_RelatorioExportar.cpp ${CMAKE_CURRENT_LIST_DIR}/U_RelatorioExportar.h
  ${CMAKE_CURRENT_LIST_DIR}/U_RelatorioExportar.ui
  ${CMAKE_CURRENT_LIST_DIR}/ModuleWindow_p.h
)
target_include_directories(norva_printforms PUBLIC ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(norva_printforms PUBLIC norva_forms norva_numedit norva_reportengine norva_xlsx norva_ui
  norva_db Qt6::Widgets Qt6::PrintSupport)

set(NORVA_TS_FILES
  ${PROJECT_SOURCE_DIR}/translations/norva_es.ts
  ${PROJECT_SOURCE_DIR}/translations/norva_en.ts
)
set_source_files_properties(${NORVA_TS_FILES} PROPERTIES OUTPUT_LOCATION ${CMAKE_CURRENT_BINARY_DIR}/i18n)
qt_add_lrelease(norva_printforms TS_FILES ${NORVA_TS_FILES} QM_FILES_OUTPUT_VARIABLE NORVA_QM_FILES)
# Qt's own texts (standard buttons, dialogs) in the same languages, from the Qt installation.
find_path(NORVA_QT_TRANSLATIONS_DIR qtbase_es.qm
  HINTS ${QT6_INSTALL_PREFIX}/translations ${QT6_INSTALL_PREFIX}/share/qt6/translations /usr/share/qt6/translations
  NO_DEFAULT_PATH)
foreach(code es en)
  if(NORVA_QT_TRANSLATIONS_DIR AND EXISTS ${NORVA_QT_TRANSLATIONS_DIR}/qtbase_${code}.qm)
    configure_file(${NORVA_QT_TRANSLATIONS_DIR}/qtbase_${code}.qm
                   ${CMAKE_CURRENT_BINARY_DIR}/i18n/qtbase_${code}.qm COPYONLY)
    list(APPEND NORVA_QM_FILES ${CMAKE_CURRENT_BINARY_DIR}/i18n/qtbase_${code}.qm)
  endif()
endforeach()
qt_add_resources(norva_printforms norva_i18n PREFIX /i18n BASE ${CMAKE_CURRENT_BINARY_DIR}/i18n
  FILES ${NORVA_QM_FILES})
