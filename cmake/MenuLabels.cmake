# The native menu's labels, generated from the pages' translation tables (cmake/menu_labels.mjs).
file(GLOB MENU_LABEL_INPUTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/src/i18n/tables/*.ts)
set(MENU_LABELS_SOURCE ${CMAKE_BINARY_DIR}/generated/menu_labels.cpp)
add_custom_command(
  OUTPUT ${MENU_LABELS_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND ${NODE} ${CMAKE_SOURCE_DIR}/cmake/menu_labels.mjs --out ${MENU_LABELS_SOURCE}
  DEPENDS ${MENU_LABEL_INPUTS} ${CMAKE_SOURCE_DIR}/cmake/menu_labels.mjs
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  COMMENT "Generating the menu labels from the translation tables"
  VERBATIM)
