# The Windows program's build settings (mingw-w64).
if(QZ_SANITIZE)
  message(FATAL_ERROR "The sanitizers are for the Linux build; the Windows build has none")
endif()

# Wide functions only; Windows 10, which the web view needs anyway (the system's DLL
# search controls and SEE_MASK_NOASYNC need it).
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00 WINVER=0x0A00)
# The executable imports system libraries only: nothing of the compiler's
# runtime sits beside it to be swapped or planted.
add_link_options(-static -static-libgcc -static-libstdc++)
# No link time in the PE header: the same sources give the same program.
add_link_options(-Wl,--no-insert-timestamp)
set(CMAKE_POSITION_INDEPENDENT_CODE OFF)

# Tests built for Windows run under Wine, in a prefix made for the run.
set(QZ_WINE_RUN ${PROJECT_SOURCE_DIR}/tests/windows/support/wine-run)
set(QZ_WINE_UNIT_PREFIX ${PROJECT_BINARY_DIR}/wine/unit-prefix)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QZ_WINE_RUN};--prefix;${QZ_WINE_UNIT_PREFIX})

include(${CMAKE_CURRENT_LIST_DIR}/WebView2Sdk.cmake)
