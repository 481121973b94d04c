# The build-time tools (resource embedder, skin compiler) run on the machine
# that builds, so a cross build makes them first with that machine's own
# compiler, as a project of their own inside this build, and uses them by
# the same target names as a native build.
include(ExternalProject)
set(qz_host_dir ${PROJECT_BINARY_DIR}/host-tools)
set(qz_host_embed ${qz_host_dir}/tools/qz_embed)
set(qz_host_skinc ${qz_host_dir}/tools/skinc/qz_skinc)
set(qz_host_player_answer ${qz_host_dir}/tools/qz_player_answer)
ExternalProject_Add(qz_host_tools
  SOURCE_DIR ${PROJECT_SOURCE_DIR}/tools/host
  BINARY_DIR ${qz_host_dir}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
  BUILD_COMMAND ${CMAKE_COMMAND} --build ${qz_host_dir}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${qz_host_embed} ${qz_host_skinc} ${qz_host_player_answer})
foreach(tool qz_embed qz_skinc qz_player_answer)
  add_executable(${tool} IMPORTED GLOBAL)
  add_dependencies(${tool} qz_host_tools)
endforeach()
set_target_properties(qz_embed PROPERTIES IMPORTED_LOCATION ${qz_host_embed})
set_target_properties(qz_skinc PROPERTIES IMPORTED_LOCATION ${qz_host_skinc})
set_target_properties(qz_player_answer PROPERTIES IMPORTED_LOCATION ${qz_host_player_answer})
