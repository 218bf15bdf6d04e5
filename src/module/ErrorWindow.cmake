# The error window and the accounting-inconsistency listing (included by CMakeLists.txt).
add_library(norva_errorwindow STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/U_Erro.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/U_Erro.h
  ${CMAKE_CURRENT_SOURCE_DIR}/U_Erro.ui
  ${CMAKE_CURRENT_SOURCE_DIR}/U_ProcessarContabilizacaoInconsistencia.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/U_ProcessarContabilizacaoInconsistencia.h
  ${CMAKE_CURRENT_SOURCE_DIR}/U_ProcessarContabilizacaoInconsistencia.ui
)
target_include_directories(norva_errorwindow PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(norva_errorwindow PUBLIC norva_forms norva_ui norva_module_core norva_db Qt6::Widgets)
