# The Flash player ships as a folder beside the executable. npm installs the
# pinned package here (npm ci); only its runtime files and licences are
# copied. A configure without the package stops: a program built without the
# player is asked for with -DQZ_FLASH=OFF.
set(QZ_RUFFLE_DIR ${CMAKE_CURRENT_LIST_DIR})
if(NOT DEFINED QZ_RUFFLE_PACKAGE)  # a test points it elsewhere
  set(QZ_RUFFLE_PACKAGE ${QZ_RUFFLE_DIR}/node_modules/@ruffle-rs/ruffle)
endif()

function(qz_require_ruffle)
  file(GLOB engines ${QZ_RUFFLE_PACKAGE}/*.wasm)
  if(EXISTS ${QZ_RUFFLE_PACKAGE}/ruffle.js AND engines)
    return()
  endif()
  message(FATAL_ERROR
    "The Flash player is not installed, and without it the program plays no Flash.\n"
    "Install the pinned player, then configure again:\n"
    "  (cd ${QZ_RUFFLE_DIR} && npm ci)\n"
    "(scripts/run and scripts/test do this for you.) To build a program without "
    "Flash on purpose, configure with -DQZ_FLASH=OFF.")
endfunction()

# qz_bundle_ruffle(TARGET DESTINATION): TARGET keeps DESTINATION a copy of the
# player's runtime files; files no longer in the package are removed. Without
# QZ_FLASH, DESTINATION is removed and TARGET does nothing.
function(qz_bundle_ruffle target destination)
  set(sources "")
  if(QZ_FLASH)
    qz_require_ruffle()
    file(GLOB sources CONFIGURE_DEPENDS
      ${QZ_RUFFLE_PACKAGE}/ruffle.js
      ${QZ_RUFFLE_PACKAGE}/core.ruffle.*.js
      ${QZ_RUFFLE_PACKAGE}/*.wasm
      ${QZ_RUFFLE_PACKAGE}/LICENSE*)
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
