# The skin kit's library and the 58-skin catalogue, both made at build time:
# the kit from kit/, each skin compiled from its readable source in skins/
# (NN-name.skin, NN being its number).
file(GLOB qz_skin_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/skins/[0-9][0-9]-*.skin)
list(SORT qz_skin_sources)
list(LENGTH qz_skin_sources qz_skin_count)
if(NOT qz_skin_count EQUAL 58)
  message(FATAL_ERROR "resources/skins holds ${qz_skin_count} skins; the catalogue has 58")
endif()

set(qz_compiled_skins)
set(qz_expected_number 1)
foreach(source ${qz_skin_sources})
  get_filename_component(name ${source} NAME_WE)
  string(SUBSTRING ${name} 0 2 number)
  math(EXPR number "1${number} - 100")  # "04" -> 4
  if(NOT number EQUAL qz_expected_number)
    message(FATAL_ERROR "resources/skins: expected skin ${qz_expected_number}, found ${name}")
  endif()
  math(EXPR qz_expected_number "${qz_expected_number} + 1")
  set(output ${CMAKE_CURRENT_BINARY_DIR}/skins/${name}.she)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/skins
    COMMAND qz_skinc ${source} ${output}
    DEPENDS qz_skinc ${source}
    COMMENT "Compiling skin ${name}"
    VERBATIM)
  list(APPEND qz_compiled_skins ${output})
endforeach()

qz_embed_files(${CMAKE_CURRENT_BINARY_DIR}/skin_catalogue.cpp SkinCatalogue table FILES ${qz_compiled_skins})
qz_embed_files(${CMAKE_CURRENT_BINARY_DIR}/skin_engine_image.cpp SkinEngineImage one
  FILES $<TARGET_FILE:qz_kit> DEPENDS qz_kit)
target_sources(qz_resources PRIVATE
  ${CMAKE_CURRENT_BINARY_DIR}/skin_catalogue.cpp
  ${CMAKE_CURRENT_BINARY_DIR}/skin_engine_image.cpp)
set(QZ_COMPILED_SKINS ${qz_compiled_skins} CACHE INTERNAL "The compiled skins, in catalogue order")
