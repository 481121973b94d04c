# Included by app/CMakeLists.txt. The Windows program's resources: the icon group DEFAULT_ICON drawn from the
# same SVG as the Linux icons (16 to 256 pixels), the version information from
# project(VERSION), and the manifest (common controls 6, asInvoker, system DPI
# awareness: the runtime scales the described layout by the system's DPI).
find_program(QZ_ICOTOOL icotool REQUIRED)
set(qz_icon_pngs)
foreach(size 16 20 24 32 40 48 64 256)
  set(png ${CMAKE_CURRENT_BINARY_DIR}/icon-${size}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${QZ_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${PROJECT_SOURCE_DIR}/resources/icon.svg
    DEPENDS ${PROJECT_SOURCE_DIR}/resources/icon.svg
    VERBATIM)
  list(APPEND qz_icon_pngs ${png})
endforeach()
set(QZ_ICON_FILE ${CMAKE_CURRENT_BINARY_DIR}/qingzhuan.ico)
add_custom_command(OUTPUT ${QZ_ICON_FILE}
  COMMAND ${QZ_ICOTOOL} -c -o ${QZ_ICON_FILE} ${qz_icon_pngs}
  DEPENDS ${qz_icon_pngs}
  COMMENT "Drawing the program icon"
  VERBATIM)
set(QZ_MANIFEST_FILE ${CMAKE_CURRENT_BINARY_DIR}/qingzhuan.manifest)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/windows/qingzhuan.manifest.in ${QZ_MANIFEST_FILE} @ONLY)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/windows/qingzhuan.rc.in ${CMAKE_CURRENT_BINARY_DIR}/qingzhuan.rc @ONLY)
set(QZ_WINDOWS_RESOURCES ${CMAKE_CURRENT_BINARY_DIR}/qingzhuan.rc)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/qingzhuan.rc PROPERTIES
  OBJECT_DEPENDS "${QZ_ICON_FILE};${QZ_MANIFEST_FILE}")
