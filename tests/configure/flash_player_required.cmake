# Runs the configure-time check for the Flash player against a package folder
# given as QZ_RUFFLE_PACKAGE, as a configure of the project would.
cmake_minimum_required(VERSION 3.25)
set(QZ_FLASH ON)
include(${QZ_SOURCE_DIR}/third_party/ruffle/bundle.cmake)
qz_require_ruffle()
message(STATUS "Flash player found")
