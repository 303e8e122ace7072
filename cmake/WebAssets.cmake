# Builds the pages with esbuild (type-checked by tsc) and compiles them into a GResource bundle
# that is linked into the executable: nothing is read from disk to show a page.
file(GLOB_RECURSE WEB_INPUTS CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/web/*.ts ${CMAKE_SOURCE_DIR}/web/*.html ${CMAKE_SOURCE_DIR}/web/*.css
  ${CMAKE_SOURCE_DIR}/web/*.mjs ${CMAKE_SOURCE_DIR}/web/*.json ${CMAKE_SOURCE_DIR}/web/*.svg)
list(FILTER WEB_INPUTS EXCLUDE REGEX "/node_modules/")

set(WEB_OUT ${CMAKE_BINARY_DIR}/web)
set(WEB_ASSETS_SOURCE ${CMAKE_BINARY_DIR}/web_assets.c)
# The relay's viewer page, compiled into quillary-relay.
set(LIVE_ASSETS_SOURCE ${WEB_OUT}/live_assets.cpp)
find_program(NODE node REQUIRED)
find_program(GLIB_COMPILE_RESOURCES glib-compile-resources REQUIRED)

add_custom_command(
  OUTPUT ${WEB_ASSETS_SOURCE} ${LIVE_ASSETS_SOURCE}
  COMMAND ${NODE} ${CMAKE_SOURCE_DIR}/web/build.mjs --out ${WEB_OUT}
  COMMAND ${GLIB_COMPILE_RESOURCES} --sourcedir=${WEB_OUT}/app --generate-source --c-name=quillary_web
          --target=${WEB_ASSETS_SOURCE} ${WEB_OUT}/app.gresource.xml
  DEPENDS ${WEB_INPUTS} ${CMAKE_SOURCE_DIR}/package-lock.json
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  COMMENT "Building and embedding the pages"
  VERBATIM)
