# The Flash player ships as a folder beside the executable. npm installs the
# pinned package here (npm ci); only its runtime files and licences are
# copied. Without the package the program is built all the same and plays no
# Flash.
set(QZ_RUFFLE_PACKAGE ${CMAKE_CURRENT_LIST_DIR}/node_modules/@ruffle-rs/ruffle)

# qz_bundle_ruffle(TARGET DESTINATION): TARGET keeps DESTINATION a copy of the
# player's runtime files; files no longer in the package are removed.
function(qz_bundle_ruffle target destination)
  file(GLOB sources CONFIGURE_DEPENDS
    ${QZ_RUFFLE_PACKAGE}/ruffle.js
    ${QZ_RUFFLE_PACKAGE}/core.ruffle.*.js
    ${QZ_RUFFLE_PACKAGE}/*.wasm
    ${QZ_RUFFLE_PACKAGE}/LICENSE*)
  if(NOT EXISTS ${QZ_RUFFLE_PACKAGE}/ruffle.js)
    message(STATUS "Flash player not installed (run npm ci in ${CMAKE_CURRENT_FUNCTION_LIST_DIR}): building without it")
    set(sources "")
  endif()

  set(outputs "")
  set(wanted "")
  foreach(source ${sources})
    get_filename_component(name ${source} NAME)
    list(APPEND wanted ${name})
    list(APPEND outputs ${destination}/${name})
    add_custom_command(
      OUTPUT ${destination}/${name}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${destination}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${source} ${destination}/${name}
      DEPENDS ${source}
      VERBATIM)
  endforeach()

  file(GLOB present ${destination}/*)
  foreach(file ${present})
    get_filename_component(name ${file} NAME)
    if(NOT name IN_LIST wanted)
      file(REMOVE_RECURSE ${file})
    endif()
  endforeach()
  if(NOT wanted)
    file(REMOVE_RECURSE ${destination})
  endif()

  add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()
